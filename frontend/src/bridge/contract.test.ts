// The page's command table against the native side's: the test host prints the commands pages
// may call with their argument keys, and the plugin commands the shell answers. Every recorded
// command answer must also read with the page's shapes: a success with its command's answer shape,
// a failure as the page's error.
import { describe, expect, it } from "vitest";
import { z } from "zod";
import { readGoldenAnswers, readNativeCommandTable } from "../../e2e/support/nativeContract.mjs";
import { answerSchema, type CommandName, commandTable, pluginCommands } from "./commandTable";
import { normaliseError } from "./errors";

const nativeTableSchema = z.object({
  commands: z.record(z.string(), z.array(z.string())),
  plugins: z.array(z.string()),
});
const nativeTable = () => nativeTableSchema.parse(readNativeCommandTable());

const sorted = (keys: readonly string[]) => [...keys].sort();
const isCommand = (name: string): name is CommandName => name in commandTable;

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

  it("reads every recorded success with its command's answer shape", () => {
    const recorded = readGoldenAnswers().filter((answer) => answer.ok);
    for (const { command, heading, text } of recorded) {
      expect(isCommand(command), heading).toBe(true);
      const schema = isCommand(command) ? answerSchema(command) : undefined;
      expect(schema, `${heading}: no answer shape`).toBeDefined();
      expect(schema?.safeParse(JSON.parse(text)).error, heading).toBeUndefined();
    }
    expect(new Set(recorded.map((answer) => answer.command))).toEqual(
      new Set([
        "load_valheim_config",
        "inspect_kenshi_installation",
        "load_state",
        "save_state",
        "install_valheim_pack",
      ]),
    );
  });

  it("reads every recorded failure as the page's error", () => {
    const failures = readGoldenAnswers().filter((answer) => !answer.ok);
    expect(failures.length).toBeGreaterThan(0);
    for (const { heading, text } of failures) {
      const error: unknown = JSON.parse(text);
      expect(normaliseError(error), heading).toEqual(error);
    }
  });
});
