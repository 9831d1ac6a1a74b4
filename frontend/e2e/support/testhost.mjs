// Starts `tallowbox-testhost --serve` for one test: a private HOME, the page's outside origins
// pointed at loopback stand-ins, and helpers to look at what the page did.
import { spawn } from "node:child_process";
import { mkdtemp, mkdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

export const buildDir = resolve(process.env.TALLOWBOX_BUILD ?? new URL("../../../build", import.meta.url).pathname);
const START_TIMEOUT_MS = 20000;

/** `env`: extra variables for the native side (endpoint overrides, TALLOWBOX_ROOT). */
export async function startTestHost({ origins = {}, home, env: extra = {} } = {}) {
  const root = home ?? (await mkdtemp(join(tmpdir(), "tallowbox-e2e-")));
  await mkdir(join(root, "run"), { recursive: true, mode: 0o700 });
  const env = { ...process.env, ...extra, HOME: root, XDG_RUNTIME_DIR: join(root, "run") };
  for (const name of ["XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"]) delete env[name];
  const child = spawn(
    join(buildDir, "tallowbox-testhost"),
    ["--serve", "0", "--page-settings", JSON.stringify({ origins })],
    {
      env,
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const url = await new Promise((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error(`test host did not start: ${stderr}`)), START_TIMEOUT_MS);
    child.once("exit", (code) => reject(new Error(`test host ended with ${code}: ${stderr}`)));
    createInterface({ input: child.stdout }).once("line", (line) => {
      clearTimeout(timer);
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(line);
      if (match) resolveUrl(match[1]);
      else reject(new Error(`unexpected first line: ${line}`));
    });
  });
  const dataDir = join(root, ".local/share/com.tallowbox.desktop");
  return {
    url,
    home: root,
    dataDir,
    stateFile: join(dataDir, "state-v1.json"),
    async windowCalls() {
      return (await fetch(new URL("/__test/window-calls", url))).json();
    },
    async queuePicker(paths) {
      await fetch(new URL("/__test/picker", url), { method: "POST", body: JSON.stringify(paths) });
    },
    async stop() {
      if (child.exitCode === null) {
        const ended = new Promise((done) => child.once("exit", done));
        child.kill("SIGTERM");
        await ended;
      }
      if (!home) await rm(root, { recursive: true, force: true });
    },
  };
}
