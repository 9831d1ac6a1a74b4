import { describe, expect, it } from "vitest";
import { type GameDefinition, GameRegistry } from "./games";

const game = (displayName: string) => ({ displayName }) as GameDefinition;

describe("the games' names in a sentence", () => {
  it.each([
    [[], ""],
    [["Kenshi"], "Kenshi"],
    [["Kenshi", "Valheim"], "Kenshi and Valheim"],
    [["Kenshi", "Valheim", "Third"], "Kenshi, Valheim and Third"],
  ])("%j", (names, text) => expect(new GameRegistry().namesInText(names.map(game))).toBe(text));
});
