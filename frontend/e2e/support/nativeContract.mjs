// What the native side says about the page contract, for the page's unit tests: the test host's
// command table and the recorded command answers.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";

const buildDir = resolve(process.env.TALLOWBOX_BUILD ?? new URL("../../../build", import.meta.url).pathname);
const goldenFile = new URL("../../../tests/golden/command_answers.txt", import.meta.url).pathname;

/** The parsed output of `tallowbox-testhost --commands`; throws, asking for a build, when the host is missing. */
export function readNativeCommandTable() {
  const host = join(buildDir, "tallowbox-testhost");
  if (!existsSync(host)) {
    throw new Error(`${host} is missing: build first (cmake --build build), or set TALLOWBOX_BUILD to a build folder.`);
  }
  return JSON.parse(execFileSync(host, ["--commands"], { encoding: "utf8" }));
}

/**
 * The recorded answers, each with its heading line, whether it succeeded and the answer text,
 * folders read as /root. Long answers recorded only as their size and digest are left out.
 */
export function readGoldenAnswers() {
  const lines = readFileSync(goldenFile, "utf8").split("\n");
  return lines.flatMap((heading, at) => {
    const command = /^== (\S+)/.exec(heading)?.[1];
    const answer = /^([01]) (.*)$/.exec(lines[at + 1] ?? "");
    if (!command || !answer || /^\d+ bytes, sha256:/.test(answer[2])) return [];
    return [{ command, heading, ok: answer[1] === "0", text: answer[2].replaceAll("$ROOT", "/root") }];
  });
}
