import { describe, expect, it } from "vitest";
import { menuTarget } from "./menuKeys";

describe("menu keys", () => {
  it.each([
    ["ArrowDown", 0, 3, 1],
    ["ArrowDown", 2, 3, 0],
    ["ArrowDown", -1, 3, 0],
    ["ArrowUp", 0, 3, 2],
    ["ArrowUp", -1, 3, 2],
    ["Home", 2, 3, 0],
    ["End", 0, 3, 2],
    ["ArrowDown", -1, 0, null],
    ["a", 1, 3, null],
  ] as const)("%s from %i of %i goes to %s", (key, current, count, expected) =>
    expect(menuTarget(key, current, count)).toBe(expected),
  );
});
