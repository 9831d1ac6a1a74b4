// The page's command tables, joined by the game registry, against the native side's: the test host prints the commands pages
// may call with their argument keys, and the plugin commands the shell answers. The recorded
// command answers must also read with the page's shapes: a success with its command's answer
// shape, a failure as the page's error.
import { describe, expect, it } from "vitest";
import { z } from "zod/mini";
import { readGoldenAnswers, readNativeCommandTable } from "../e2e/support/nativeContract.mjs";
import { pluginCommands } from "./bridge/commandTable";
import { normaliseError } from "./bridge/errors";
import { commandTable } from "./games/registry";

const nativeTableSchema = z.object({
  commands: z.record(z.string(), z.array(z.string())),
  plugins: z.array(z.string()),
});
const nativeTable = () => nativeTableSchema.parse(readNativeCommandTable());

const sorted = (keys: readonly string[]) => [...keys].sort();

describe("the page's command table", () => {
  it("names the native side's commands with their argument keys", () => {
    const page = Object.fromEntries(
      Object.entries(commandTable).map(([name, entry]) => [name, sorted(Object.keys(entry.args.shape))]),
    );
    const native = Object.fromEntries(
      Object.entries(nativeTable().commands).map(([name, keys]) => [name, sorted(keys)]),
    );
    expect(page).toEqual(native);
  });

  it("calls only plugin commands the shell answers", () => {
    const { plugins } = nativeTable();
    expect(pluginCommands.filter((command) => !plugins.includes(command))).toEqual([]);
  });

  it("reads every recorded successful answer with its command's answer shape", () => {
    const recorded = readGoldenAnswers().filter(({ ok }) => ok);
    for (const { command, heading, text } of recorded) {
      const schema = commandTable[command]?.answer;
      expect(schema, `${command} has an answer shape`).toBeDefined();
      expect(schema?.safeParse(JSON.parse(text)).error, heading).toBeUndefined();
    }
    expect(new Set(recorded.map(({ command }) => command)).size).toBeGreaterThan(1);
  });

  it("reads every recorded failure as the page's error, code and message unchanged", () => {
    const failures = readGoldenAnswers().filter(({ ok }) => !ok);
    for (const { heading, text } of failures) {
      const error: unknown = JSON.parse(text);
      expect(normaliseError(error), heading).toEqual(error);
    }
    expect(failures.length).toBeGreaterThan(0);
  });
});
