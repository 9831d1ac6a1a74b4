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
 * The recorded answers that succeeded, each with its heading line and the answer text, folders
 * read as /root. Long answers recorded only as their size and digest are left out.
 */
export function readGoldenAnswers() {
  const lines = readFileSync(goldenFile, "utf8").split("\n");
  return lines.flatMap((heading, at) => {
    const command = /^== (\S+)/.exec(heading)?.[1];
    const answer = lines[at + 1] ?? "";
    if (!command || !answer.startsWith("0 ") || /^0 \d+ bytes, sha256:/.test(answer)) return [];
    return [{ command, heading, text: answer.slice(2).replaceAll("$ROOT", "/root") }];
  });
}
