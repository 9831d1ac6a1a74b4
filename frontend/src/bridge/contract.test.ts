// @vitest-environment node
// The page's command table against the native side's: the test host prints the commands pages
// may call with their argument keys, and the plugin commands the shell answers. The recorded
// command answers must also read with the page's answer shapes.
import { describe, expect, it } from "vitest";
import { z } from "zod";
import { readGoldenAnswers, readNativeCommandTable } from "../../e2e/support/nativeContract.mjs";
import { answerSchema, type CommandName, commandTable, pluginCommands } from "./commandTable";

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

  it("reads every recorded successful answer with its answer shape", () => {
    const checked = new Set<string>();
    for (const { command, heading, text } of readGoldenAnswers()) {
      const schema = isCommand(command) ? answerSchema(command) : undefined;
      if (!schema) continue;
      expect(schema.safeParse(JSON.parse(text)).error, heading).toBeUndefined();
      checked.add(command);
    }
    expect(checked).toEqual(new Set(["load_valheim_config", "install_valheim_pack"]));
  });
});
