// Loopback stand-ins for the outside services the catalog and the account read: the maker's site
// and API, the hosted database's REST endpoint, and the release storage over https with a CA made
// for the test run.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createServer as createHttpServer } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ACCESS_TOKEN, DATABASE_KEY, ENTRIES, LISTINGS, PROJECTS } from "./catalogData.mjs";

const AVATAR = readFileSync(new URL("../../public/assets/listings/bepinex/icon.png", import.meta.url));

const CORS = {
  "Access-Control-Allow-Origin": "*",
  "Access-Control-Allow-Headers": "accept, authorization, apikey, content-type",
  "Access-Control-Allow-Methods": "GET, OPTIONS",
};

function send(response, status, body, type = "application/json") {
  response.writeHead(status, { ...CORS, "Content-Type": type });
  response.end(typeof body === "string" ? body : JSON.stringify(body));
}

async function listen(server) {
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return server.address().port;
}

const stopper = (server) => () => new Promise((done) => server.close(done));

/**
 * The maker's site and API. `mode`: "ok", "down" (every catalog path answers 503) or "garbage"
 * (catalog paths answer text that is not JSON); `profile`: "ok" or "unauthorized".
 */
export async function startMakerApi() {
  const state = { mode: "ok", profile: "ok", requests: [] };
  const server = createHttpServer((request, response) => {
    const url = new URL(request.url, "http://x");
    state.requests.push({
      method: request.method,
      path: url.pathname,
      search: url.search,
      authorization: request.headers.authorization ?? null,
    });
    if (request.method === "OPTIONS") return send(response, 204, "");
    if (url.pathname === "/api/desktop/version") return send(response, 200, { version: "0.1.13" });
    if (url.pathname === "/api/profile/me") {
      if (state.profile !== "ok" || request.headers.authorization !== `Bearer ${ACCESS_TOKEN}`)
        return send(response, 401, { error: "Unauthorized" });
      return send(response, 200, {
        userId: "user-42",
        email: "vik@example.test",
        profile: { username: "Vik Ingr", usernameKey: "vik", avatarUrl: "/avatars/vik.png" },
      });
    }
    if (url.pathname === "/login/") return send(response, 200, "<p>Sign in</p>", "text/html");
    if (url.pathname === "/avatars/vik.png") {
      response.writeHead(200, { ...CORS, "Content-Type": "image/png" });
      return response.end(AVATAR);
    }
    if (state.mode === "down") return send(response, 503, { error: "resting" });
    if (state.mode === "garbage") return send(response, 200, "<html>not json</html>", "text/html");
    const game = url.searchParams.get("gameId");
    const kind = url.searchParams.get("kind");
    const keep = (item) => (!game || item.gameId === game) && (!kind || item.kind === kind);
    if (url.pathname === "/api/discover/listings") return send(response, 200, { listings: LISTINGS.filter(keep) });
    if (url.pathname === "/discover-listings.json") return send(response, 200, { listings: LISTINGS });
    if (url.pathname === "/api/discover/projects") return send(response, 200, { projects: PROJECTS.filter(keep) });
    const bySlug = /^\/api\/discover\/listings\/([^/]+)\/([^/]+)$/.exec(url.pathname);
    if (bySlug) {
      const [gameId, slug] = bySlug.slice(1).map(decodeURIComponent);
      const listing = LISTINGS.find((item) => item.gameId === gameId && item.slug === slug);
      return listing ? send(response, 200, { listing }) : send(response, 404, { error: "not found" });
    }
    return send(response, 404, { error: "not here" });
  });
  const port = await listen(server);
  return { origin: `http://127.0.0.1:${port}`, state, stop: stopper(server) };
}

const SELECT = "id,game_id,kind,name,version,summary,release_object_key,content_sha256";

/** The database REST endpoint: answers only the catalog query with the publishable key. Tests may replace `state.entries`. */
export async function startDatabase({ entries = ENTRIES } = {}) {
  const state = { mode: "ok", requests: [], entries };
  const server = createHttpServer((request, response) => {
    const url = new URL(request.url, "http://x");
    if (request.method === "OPTIONS") return send(response, 204, "");
    state.requests.push({
      path: url.pathname,
      search: url.search,
      apikey: request.headers.apikey,
      authorization: request.headers.authorization,
    });
    const keyed = request.headers.apikey === DATABASE_KEY && request.headers.authorization === `Bearer ${DATABASE_KEY}`;
    if (!keyed) return send(response, 401, { message: "No API key found in request" });
    const query = url.searchParams;
    const expected =
      query.get("select") === SELECT && query.get("visibility") === "eq.published" && query.get("order") === "name.asc";
    if (url.pathname !== "/rest/v1/catalog_entries" || !expected)
      return send(response, 400, { message: "unexpected query" });
    if (state.mode === "down") return send(response, 503, { message: "resting" });
    const game = query.get("game_id")?.replace(/^eq\./, "");
    return send(
      response,
      200,
      state.entries.filter((row) => !game || row.game_id === game),
    );
  });
  const port = await listen(server);
  return { origin: `http://127.0.0.1:${port}`, key: DATABASE_KEY, state, stop: stopper(server) };
}

function makeCertificates(dir) {
  const run = (...args) => execFileSync("openssl", args, { cwd: dir, stdio: "ignore" });
  run(
    "req",
    "-x509",
    "-newkey",
    "rsa:2048",
    "-nodes",
    "-keyout",
    "ca.key",
    "-out",
    "ca.pem",
    "-days",
    "1",
    "-subj",
    "/CN=tallowbox e2e CA",
  );
  run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "leaf.key", "-out", "leaf.csr", "-subj", "/CN=127.0.0.1");
  execFileSync("sh", ["-c", "printf 'subjectAltName=IP:127.0.0.1\\n' > leaf.ext"], { cwd: dir });
  run(
    "x509",
    "-req",
    "-in",
    "leaf.csr",
    "-CA",
    "ca.pem",
    "-CAkey",
    "ca.key",
    "-CAcreateserial",
    "-out",
    "leaf.pem",
    "-days",
    "1",
    "-extfile",
    "leaf.ext",
  );
}

/**
 * Release storage over https, with a CA generated for this run (also as `caFile`, for the native
 * side): a path put in the returned `files` map answers its bytes (or its {body, type}), every
 * other path a text naming itself.
 */
export async function startStorage() {
  const dir = await mkdtemp(join(tmpdir(), "tallowbox-storage-"));
  makeCertificates(dir);
  const [key, cert, ca] = await Promise.all(
    ["leaf.key", "leaf.pem", "ca.pem"].map((name) => readFile(join(dir, name))),
  );
  const requests = [];
  const files = new Map();
  const server = createHttpsServer({ key, cert }, (request, response) => {
    requests.push(request.url);
    const path = decodeURIComponent(request.url);
    const file = files.get(path) ?? `release file ${path}`;
    const { body, type } = file.body === undefined ? { body: file, type: "application/zip" } : file;
    response.writeHead(200, { ...CORS, "Content-Type": type, "Content-Length": Buffer.byteLength(body) });
    response.end(body);
  });
  const port = await listen(server);
  return {
    origin: `https://127.0.0.1:${port}`,
    ca,
    caFile: join(dir, "ca.pem"),
    requests,
    files,
    async stop() {
      await stopper(server)();
      await rm(dir, { recursive: true, force: true });
    },
  };
}
