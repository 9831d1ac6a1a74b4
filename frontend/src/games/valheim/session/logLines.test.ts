import { describe, expect, it } from "vitest";
import { classifyLog, type LogLevel, stackHint } from "./logLines";

const levels = (text: string): LogLevel[] => classifyLog(text).map((line) => line.level);

describe("line levels", () => {
  it.each<[string, string, LogLevel[]]>([
    ["warning tag", "[Warning: Unity] low memory", ["warning"]],
    ["info with spaces", "[Info   : BepInEx] Loading", ["info"]],
    ["no tag", "[Errorx] not a tag", ["default"]],
    ["tag at end of line", "[Debug", ["debug"]],
    ["closing bracket", "[fatal] oops", ["error"]],
    ["message and trace", "[Message:x]\n[Trace]", ["info", "debug"]],
    ["exception word", "System.NullReferenceException: Object reference", ["error"]],
    ["fatal error words", "A Fatal error happened", ["error"]],
    ["exception inside a word", "MyExceptionHandler started", ["default"]],
    ["stack after warning", "[Warning: x] careful\n  at Foo.Bar ()", ["warning", "warning"]],
    ["stack after default", "hello\nat Foo.Bar ()", ["default", "error"]],
    ["rethrow", "plain\nRethrow as Something", ["default", "error"]],
    ["blank inside error block", "[Error: x] boom\n\n  continued", ["error", "error", "error"]],
    ["blank after default", "hi\n\nthere", ["default", "default", "default"]],
    ["indented after default", "hi\n  indented", ["default", "default"]],
    ["CRLF counts once", "[Error: a]\r\n\tdetail\r\nnext", ["error", "error", "default"]],
  ])("%s", (_name, text, expected) => expect(levels(text)).toEqual(expected));
});

describe("stack hint", () => {
  it.each<[string, string, string | null]>([
    [
      "method frame",
      "MissingMethodException: Method not found: void Character.Message(...)\n  at BetterUI.Patches.Show () [0x0]",
      "Likely source from stack frame: BetterUI",
    ],
    [
      "assembly frame",
      "missingmethodexception: x character.message y in <Epic_Loot>:0",
      "Likely source from stack frame: Epic_Loot",
    ],
    ["no frame", "MissingMethodException: Character.Message and nothing more", null],
    ["other exception", "MissingMethodException: Player.Message\n at Foo.Bar", null],
    ["too far apart", `MissingMethodException:${" ".repeat(500)}Character.Message at Foo.Bar`, null],
  ])("%s", (_name, text, hint) => expect(stackHint(text)).toBe(hint));
});
