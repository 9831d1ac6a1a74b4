import { describe, expect, it } from "vitest";
import { rowOffsets, rowsBetween, segments, tabReach } from "./windowing";

// Five rows: 0-10, 10-30, 30-60, 60-100, 100-150.
const offsets = rowOffsets([10, 20, 30, 40, 50]);

describe("rows in view", () => {
  it("sums heights into tops", () => {
    expect([...offsets]).toEqual([0, 10, 30, 60, 100, 150]);
  });

  it.each([
    ["the top of the list", 0, 25, { start: 0, end: 2 }],
    ["a view starting inside a row", 35, 61, { start: 2, end: 4 }],
    ["a view starting on a row's edge", 30, 60, { start: 2, end: 3 }],
    ["the end of the list", 120, 400, { start: 4, end: 5 }],
    ["a view scrolled past the end keeps the last row", 500, 600, { start: 4, end: 5 }],
    ["a view above the list", -50, -10, { start: 0, end: 1 }],
    ["an empty view", 10, 10, { start: 0, end: 0 }],
  ])("%s", (_name, top, bottom, range) => {
    expect(rowsBetween(offsets, top, bottom)).toEqual(range);
  });

  it("has no rows in an empty list", () => {
    expect(rowsBetween(rowOffsets([]), 0, 100)).toEqual({ start: 0, end: 0 });
  });
});

describe("segments", () => {
  // Ten rows of 10.
  const even = rowOffsets(Array.from({ length: 10 }, () => 10));
  const rows = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => `row ${from + i}`);

  it.each([
    ["rows in the middle stand between two gaps", { start: 4, end: 6 }, null, ["gap 0 40", ...rows(4, 6), "gap 6 40"]],
    ["the whole list needs no gap", { start: 0, end: 10 }, null, rows(0, 10)],
    [
      "a focused row above the view stays mounted with its neighbours",
      { start: 8, end: 10 },
      3,
      ["gap 0 10", ...rows(1, 6), "gap 6 20", ...rows(8, 10)],
    ],
    [
      "a focused row below the view stays mounted with its neighbours",
      { start: 0, end: 1 },
      7,
      ["row 0", "gap 1 40", ...rows(5, 10)],
    ],
    [
      "a focused row in view joins its neighbours to the view",
      { start: 4, end: 6 },
      5,
      ["gap 0 30", ...rows(3, 8), "gap 8 20"],
    ],
    ["neighbours stop at the list's ends", { start: 5, end: 6 }, 0, [...rows(0, 3), "gap 3 20", "row 5", "gap 6 40"]],
    ["a focus index past the end is ignored", { start: 0, end: 1 }, 19, ["row 0", "gap 1 90"]],
  ])("%s", (_name, range, pinned, expected) => {
    const described = segments(even, range, pinned).map((s) =>
      s.kind === "row" ? `row ${s.index}` : `gap ${s.from} ${s.height}`,
    );
    expect(described).toEqual(expected);
  });

  it("mounts the rows Tab reaches beside those in view", () => {
    const described = segments(even, { start: 4, end: 5 }, null, [0, 9, 4]).map((s) =>
      s.kind === "row" ? `row ${s.index}` : `gap ${s.from} ${s.height}`,
    );
    expect(described).toEqual(["row 0", "gap 1 30", "row 4", "gap 5 40", "row 9"]);
  });

  it("keeps the list's whole height", () => {
    const all = segments(offsets, { start: 2, end: 3 }, 0);
    const heights = all.map((s) => (s.kind === "gap" ? s.height : offsets[s.index + 1]! - offsets[s.index]!));
    expect(heights.reduce((a, b) => a + b, 0)).toBe(150);
  });
});

describe("rows Tab reaches", () => {
  // Rows 3, 4 and 8 of ten hold a control; the others only show a state.
  const controls = [3, 4, 8];
  it.each<[string, number[] | null, number | null, number[]]>([
    ["every row a control: the ends", null, null, [0, 9]],
    ["the first and last control rows, nothing focused", controls, null, [3, 8]],
    ["from a focused control, the next ones on both sides", controls, 4, [3, 8, 8, 3]],
    ["from the first control row, the next one after", controls, 3, [3, 8, 4]],
    ["from the last control row, the nearest before", controls, 8, [3, 8, 4]],
    ["from a row without a control, its nearest on both sides", controls, 6, [3, 8, 8, 4]],
    ["no control at all", [], 2, []],
  ])("%s", (_name, controlRows, pinned, expected) => {
    expect(tabReach(10, controlRows, pinned)).toEqual(expected);
  });

  it("has nothing to reach in an empty list", () => {
    expect(tabReach(0, null, null)).toEqual([]);
  });
});
