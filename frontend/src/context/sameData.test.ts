import { describe, expect, it } from "vitest";
import { sameData } from "./sameData";

describe("sameData", () => {
  it.each([
    ["equal texts", "a", "a", true],
    ["different numbers", 1, 2, false],
    ["null and an object", null, {}, false],
    [
      "objects with the same fields in another order",
      { a: 1, b: [2, { c: null }] },
      { b: [2, { c: null }], a: 1 },
      true,
    ],
    ["a field missing", { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ["a nested difference", { a: [1, { b: "x" }] }, { a: [1, { b: "y" }] }, false],
    ["arrays of different lengths", [1, 2], [1, 2, 3], false],
    ["an array and an object with its indexes", [1], { 0: 1 }, false],
  ])("%s", (_name, a, b, same) => {
    expect(sameData(a, b)).toBe(same);
  });
});
