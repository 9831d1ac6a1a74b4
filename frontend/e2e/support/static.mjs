// A plain static server for the page's release build, as an ordinary browser would load it.
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize, resolve } from "node:path";

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".txt": "text/plain",
};
const buildDir = resolve(process.env.TALLOWBOX_BUILD ?? new URL("../../../build", import.meta.url).pathname);

/** Serves the release build, or with `{ variant: "dist-e2e" }` the test build. */
export async function startStaticServer({ variant = "dist" } = {}) {
  const distDir = join(buildDir, "frontend", variant);
  const requests = [];
  const server = createServer(async (request, response) => {
    requests.push(`${request.method} ${request.url}`);
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(distDir, path === "/" ? "index.html" : path);
    try {
      const body = await readFile(file.startsWith(distDir) ? file : join(distDir, "index.html"));
      response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    stop: () => new Promise((done) => server.close(done)),
  };
}
