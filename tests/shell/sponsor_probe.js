// Run in the main window's page by the shell probe: the footer's sponsor frame, as the page made
// it, gets a script of its own that tries to reach the page and the command bridge.
const waitFor = async (find) => {
  for (;;) {
    const found = find();
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
};
// There is no network here, so the sponsor's script fails and the banner turns empty.
const aside = await waitFor(() => document.querySelector('aside[aria-label="Sponsored"][data-status="empty"]'));
const real = aside.querySelector("iframe");
const probe = `<script>(function () {
  var found = [];
  function attempt(name, reach) {
    try { var value = reach(); found.push(name + ":" + (value !== undefined && value !== null)); }
    catch (error) { found.push(name + ":" + error.name); }
  }
  attempt("own", function () { return window.__TALLOWBOX__; });
  attempt("parent", function () { return window.parent.__TALLOWBOX__; });
  attempt("top", function () { return window.top.__TALLOWBOX__; });
  attempt("document", function () { return window.parent.document; });
  attempt("webkit", function () { return window.webkit; });
  parent.postMessage({ sponsorProbe: found.join(" ") }, "*");
})();<\/script>`;
const sponsorProbe = await new Promise((resolve) => {
  window.addEventListener("message", (event) => event.data && event.data.sponsorProbe && resolve(event.data.sponsorProbe));
  const frame = document.createElement("iframe");
  frame.setAttribute("sandbox", real.getAttribute("sandbox"));
  frame.srcdoc = real.srcdoc.replace("</body>", `${probe}</body>`);
  document.body.appendChild(frame);
});
return { sponsorSandbox: real.getAttribute("sandbox"), sponsorLabel: aside.querySelector(".sponsor-bar span").textContent, sponsorProbe };
