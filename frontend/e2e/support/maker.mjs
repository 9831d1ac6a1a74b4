// A loopback stand-in for the maker's web site: its version endpoint answers as the test sets it.
import { createServer } from "node:http";

const ANSWERS = {
  newer: {
    status: 200,
    body: JSON.stringify({ version: "v9.0.0", channel: "general", downloadUrl: "https://tallowbox.invalid/download/" }),
  },
  same: { status: 200, body: JSON.stringify({ version: "0.1.13" }) },
  missing: { status: 404, body: "<html>not here</html>" },
  unavailable: { status: 503, body: JSON.stringify({ error: "The update channel is resting." }) },
  garbage: { status: 200, body: "this is not json" },
};

export async function startMaker(initial = "newer") {
  let mode = initial;
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(`${request.method} ${request.url}`);
    if (request.url !== "/api/desktop/version") {
      response.writeHead(404).end();
      return;
    }
    const answer = ANSWERS[mode];
    // Pages of the test host's origin read this answer, so it must allow them.
    response.writeHead(answer.status, { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" });
    response.end(answer.body);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    requests,
    setMode(next) {
      mode = next;
    },
    stop: () => new Promise((done) => server.close(done)),
  };
}

/** An origin on loopback where nothing listens. */
export async function unreachableOrigin() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const origin = `http://127.0.0.1:${server.address().port}`;
  await new Promise((done) => server.close(done));
  return origin;
}
