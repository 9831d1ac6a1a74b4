import { describe, expect, it } from "vitest";
import { plural } from "./plural";

describe("a count with its noun", () => {
  it.each([
    [1, "warning", undefined, "1 warning"],
    [0, "warning", undefined, "0 warnings"],
    [4, "warning", undefined, "4 warnings"],
    [1, "process", "processes", "1 process"],
    [3, "process", "processes", "3 processes"],
  ])("%i %s", (count, one, many, text) => expect(plural(count, one, many)).toBe(text));
});
