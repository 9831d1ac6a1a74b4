// A loopback stand-in for the advertising service: its script renders a plain box and, from inside
// the sponsor frame, tries every way it could reach the page's command bridge and reports what it
// found. The consent endpoint keeps the reports it receives.
import { createServer } from "node:http";

// Runs in the sponsor frame. Each probe answers what it reached, or the error that stopped it.
const PROBE = `
(function () {
  function attempt(name, reach) {
    try {
      var found = reach();
      return { name: name, reached: found !== undefined && found !== null, detail: typeof found };
    } catch (error) {
      return { name: name, reached: false, detail: String(error && error.name) };
    }
  }
  return [
    attempt("own window", function () { return window.__TALLOWBOX__; }),
    attempt("parent window", function () { return window.parent.__TALLOWBOX__; }),
    attempt("top window", function () { return window.top.__TALLOWBOX__; }),
    attempt("parent document", function () { return window.parent.document; }),
    attempt("opener", function () { return window.opener && window.opener.__TALLOWBOX__; }),
    attempt("webkit handlers", function () { return window.webkit && window.webkit.messageHandlers; }),
    attempt("page storage", function () { return window.localStorage; }),
  ];
})()`;

function sdk(mode) {
  const render =
    mode === "throws"
      ? `function () { throw new Error("no inventory"); }`
      : `function (slot, options) {
          slot.style.cssText += ";display:flex;align-items:center;justify-content:center;background:#2d2546;color:#d3caff;font:12px sans-serif;border-radius:4px";
          slot.textContent = "Stand-in sponsor " + options.sizes;
          window.__renders = (window.__renders || 0) + 1;
          var report = { origin: String(window.origin), tag: options.tag, sizes: options.sizes, renders: window.__renders, probes: ${PROBE} };
          // The page's own command endpoint, as the test host serves it, asked directly.
          var command = { window: "main", cmd: "app_info", args: {} };
          fetch(new URL("/invoke", document.baseURI), { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(command) })
            .then(function (answer) { return answer.text().then(function (text) { return { name: "command endpoint", reached: answer.ok, detail: text.slice(0, 80) }; }); },
                  function (error) { return { name: "command endpoint", reached: false, detail: String(error && error.name) }; })
            .then(function (probe) {
              report.probes.push(probe);
              return fetch(SERVICE + "/probe", { method: "POST", body: JSON.stringify(report) });
            })
            .catch(function () {});
        }`;
  return `(function () { var SERVICE = document.currentScript.src.replace(/\\/sdk\\/.*$/, "");
    window.tbxAds = { render: ${render}, destroy: function (slot) { slot.textContent = ""; } }; })();`;
}

export async function startSponsor(initial = "ok") {
  let mode = initial;
  const probes = [];
  const consents = [];
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(`${request.method} ${request.url}`);
    // Beacons carry credentials, so the consent endpoint names the page's origin back.
    const origin = request.headers.origin;
    const cors =
      origin && origin !== "null"
        ? { "Access-Control-Allow-Origin": origin, "Access-Control-Allow-Credentials": "true" }
        : { "Access-Control-Allow-Origin": "*" };
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      if (request.method === "OPTIONS") {
        response
          .writeHead(204, {
            ...cors,
            "Access-Control-Allow-Headers": "content-type",
            "Access-Control-Allow-Methods": "POST",
          })
          .end();
        return;
      }
      if (request.url === "/sdk/v1.js" && mode !== "broken-script") {
        response.writeHead(200, { ...cors, "Content-Type": "text/javascript" }).end(sdk(mode));
        return;
      }
      if (request.url === "/probe" && request.method === "POST") {
        probes.push(JSON.parse(body));
        response.writeHead(204, cors).end();
        return;
      }
      if (request.url === "/v1/consent" && request.method === "POST") {
        consents.push(JSON.parse(body));
        response.writeHead(204, cors).end();
        return;
      }
      response.writeHead(404, cors).end();
    });
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    probes,
    consents,
    requests,
    setMode(next) {
      mode = next;
    },
    stop: () => new Promise((done) => server.close(done)),
  };
}
