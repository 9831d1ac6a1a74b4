import { describe, expect, it } from "vitest";
import { dropTarget, modsCfgEntries, moveEntry, removeEntry, rowKeys, shownModCount } from "./loadOrder";

const LIST = ["a.mod", "b.mod", "c.mod", "d.mod"];

describe("mods.cfg entries", () => {
  it.each([
    ["", []],
    ["a.mod\r\nb.mod\r\n", ["a.mod", "b.mod"]],
    ["  a.mod  \n\n   \nb.mod", ["a.mod", "b.mod"]],
    ["a.mod\rb.mod", ["a.mod\rb.mod"]],
  ])("%j", (text, entries) => expect(modsCfgEntries(text)).toEqual(entries));

  it.each([
    [null, 0],
    [{ exists: false, text: "a.mod\n" }, 0],
    [{ exists: true, text: "a.mod\n\nb.mod\n" }, 2],
  ])("shown count of %j", (cfg, count) =>
    expect(shownModCount(cfg && { profileId: "p", path: "p/mods.cfg", entryCount: 9, ...cfg })).toBe(count),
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
