import { describe, expect, it } from "vitest";
import { dropTarget, modsCfgModules, moveEntry, removeEntry, rowKeys, shownModCount } from "./loadOrder";

const LIST = ["a.mod", "b.mod", "c.mod", "d.mod"];
const MARK = "\uFEFF";

// The native side's table of the same rule (tests/kenshi/profiles/load_order_comments_test.cpp): the
// rows must be exactly the modules a new order replaces.
describe("mods.cfg modules", () => {
  it.each([
    ["", []],
    ["a.mod\r\nb.mod\r\n", ["a.mod", "b.mod"]],
    ["  a.mod  \n\n   \nb.mod", ["a.mod", "b.mod"]],
    ["# disabled: Foo.mod\na.mod\n#note\nb.mod\n", ["a.mod", "b.mod"]],
    [`${MARK}a.mod\n`, ["a.mod"]],
    [`${MARK}${MARK}a.mod`, ["a.mod"]],
    [`${MARK}#x.mod\nb.mod`, ["b.mod"]],
    // Files joined from two saved "with BOM" carry a mark on a later line too.
    [`a.mod\n${MARK} ${MARK}b.mod\n${MARK}\n`, ["a.mod", "b.mod"]],
    ["readme.txt\nmods/x.mod\nC:x.mod\na\\b.mod\na.mod", ["a.mod"]],
    ["a.mod\nA.MOD\nb.mod", ["a.mod", "b.mod"]],
    ["a.mod\rb.mod", []],
    ["\u00a0a.mod\u0085\n\u3000#c.mod", ["a.mod"]],
    ["\u00c4.mod\n\u00e4.mod", ["\u00c4.mod", "\u00e4.mod"]],
  ])("%j", (text, modules) => expect(modsCfgModules(text)).toEqual(modules));

  it.each([
    [null, 0],
    [{ exists: false, text: "a.mod\n" }, 0],
    [{ exists: true, text: "a.mod\n\nb.mod\n" }, 2],
    [{ exists: true, text: "# two mods\na.mod\n# disabled: c.mod\nb.mod\nnotes.txt\n" }, 2],
    [{ exists: true, text: `${MARK}a.mod\nA.mod\n` }, 1],
  ])("shown count of %j", (cfg, count) =>
    expect(shownModCount(cfg && { profileId: "p", path: "p/mods.cfg", entryCount: 9, ...cfg })).toBe(count),
  );

  // The native set keeps the file's other lines where they stood; the page only ever sends modules,
  // which the set takes (a comment line in the list would be refused as no module).
  it.each([
    ["a move", (rows: string[]) => moveEntry(rows, 1, 0), ["b.mod", "a.mod"]],
    ["a removal", (rows: string[]) => removeEntry(rows, 0), ["b.mod"]],
  ])("%s sends the modules without the file's other lines", (_, change, sent) =>
    expect(change(modsCfgModules("# mine\na.mod\n# disabled: c.mod\nb.mod\nnotes.txt\n"))).toEqual(sent),
  );
});

describe("row keys", () => {
  it.each([
    [[], []],
    [
      ["a.mod", "b.mod"],
      ["a.mod#0", "b.mod#0"],
    ],
    [
      ["a.mod", "b.mod", "a.mod", "a.mod"],
      ["a.mod#0", "b.mod#0", "a.mod#1", "a.mod#2"],
    ],
  ])("%j", (entries, keys) => expect(rowKeys(entries)).toEqual(keys));
});

describe("moving an entry", () => {
  it.each([
    // Dragging the last row to each position.
    [3, 0, ["d.mod", "a.mod", "b.mod", "c.mod"]],
    [3, 1, ["a.mod", "d.mod", "b.mod", "c.mod"]],
    [3, 2, ["a.mod", "b.mod", "d.mod", "c.mod"]],
    // Dragging the first row to each position.
    [0, 1, ["b.mod", "a.mod", "c.mod", "d.mod"]],
    [0, 2, ["b.mod", "c.mod", "a.mod", "d.mod"]],
    [0, 3, ["b.mod", "c.mod", "d.mod", "a.mod"]],
    // Up and down by one.
    [2, 1, ["a.mod", "c.mod", "b.mod", "d.mod"]],
    [1, 2, ["a.mod", "c.mod", "b.mod", "d.mod"]],
  ])("from %i to %i", (from, to, expected) => expect(moveEntry(LIST, from, to)).toEqual(expected));

  it.each([
    ["the same position", 1, 1],
    ["the first one up", 0, -1],
    ["the last one down", 3, 4],
    ["from outside the list", 7, 0],
    ["to a fraction", 1, 1.5],
  ])("changes nothing for %s", (_, from, to) => expect(moveEntry(LIST, from, to)).toBeNull());

  it("leaves the given list as it was", () => {
    const list = [...LIST];
    moveEntry(list, 0, 3);
    expect(list).toEqual(LIST);
  });
});

describe("removing an entry", () => {
  it.each([
    [0, ["b.mod", "c.mod", "d.mod"]],
    [3, ["a.mod", "b.mod", "c.mod"]],
    [1, ["a.mod", "c.mod", "d.mod"]],
    [4, null],
    [-1, null],
  ])("at %i", (index, expected) => expect(removeEntry(LIST, index)).toEqual(expected));
});

describe("where a drag lands", () => {
  it.each([
    ["on the row under the pointer", 3, 1, 0, 0],
    ["outside every row: the last row passed over", 3, 0, null, 0],
    ["outside every row below the list", 0, 3, null, 3],
    ["back on its own row", 2, 0, 2, null],
    ["outside after passing over only its own row", 2, 2, null, null],
    ["without passing over any row", 1, null, null, null],
  ])("%s", (_, start, hovered, under, expected) => expect(dropTarget(start, hovered, under)).toBe(expected));
});
