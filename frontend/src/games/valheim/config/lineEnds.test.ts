import { describe, expect, it } from "vitest";
import { withLineFeeds, withOwnLineEnds } from "./lineEnds";

// As BepInEx writes on Windows: CR LF lines, LF-only breaks inside a multi-line description.
const MIXED = [
  "[General]\r\n",
  "\r\n",
  "## First line of the description\n",
  "second line of it\r\n",
  "# Setting type: Int32\r\n",
  "Count = 4\r\n",
  "\r\n",
  "[Other]\n",
  "Name = x\r\n",
].join("");

/** The edit a user makes in the text field: LF only, line `index` replaced by `lines`. */
function edit(text: string, index: number, lines: string[], remove = 1): string {
  const field = withLineFeeds(text).split("\n");
  field.splice(index, remove, ...lines);
  return field.join("\n");
}

describe("line ends of a text edit", () => {
  it.each([
    ["an unchanged mixed file", MIXED, withLineFeeds(MIXED), MIXED],
    ["the text as loaded, CR LF included", MIXED, MIXED, MIXED],
    [
      "a changed CR LF line keeps CR LF",
      MIXED,
      edit(MIXED, 5, ["Count = 5"]),
      MIXED.replace("Count = 4\r\n", "Count = 5\r\n"),
    ],
    ["a changed LF line keeps LF", MIXED, edit(MIXED, 7, ["[Renamed]"]), MIXED.replace("[Other]\n", "[Renamed]\n")],
    [
      "a new line after an LF line takes LF",
      MIXED,
      edit(MIXED, 3, ["inserted"], 0),
      MIXED.replace("description\n", "description\ninserted\n"),
    ],
    [
      "a new line after a CR LF line takes CR LF",
      MIXED,
      edit(MIXED, 6, ["Extra = 1"], 0),
      MIXED.replace("Count = 4\r\n", "Count = 4\r\nExtra = 1\r\n"),
    ],
    ["a new first line takes the end of the line after it", "a\nb\r\n", "top\na\nb\n", "top\na\nb\r\n"],
    [
      "a removed line leaves the others alone",
      MIXED,
      edit(MIXED, 4, []),
      MIXED.replace("# Setting type: Int32\r\n", ""),
    ],
    ["a line added after a last line without an end gives it its neighbour's", "a\r\nb", "a\nb\nc", "a\r\nb\r\nc"],
    ["a line typed at the end of a file that ends with a break", "a\r\nb\r\n", "a\nb\nc\n", "a\r\nb\r\nc\r\n"],
    ["a lone CR stays where it was unchanged", "a\rb\r\nc", "a\nb\nC", "a\rb\r\nC"],
    ["a one-line file without an end gains LF", "only", "only\nmore", "only\nmore"],
    ["an empty file", "", "new", "new"],
    ["everything removed", MIXED, "", ""],
  ])("%s", (_name, loaded, edited, saved) => {
    expect(withOwnLineEnds(loaded, edited)).toBe(saved);
  });

  it("changes exactly the bytes of the one line edited, wherever it is", () => {
    const lines = MIXED.split(/(?<=\n)/);
    for (let index = 0; index < lines.length; index++) {
      const end = lines[index]!.endsWith("\r\n") ? "\r\n" : "\n";
      const expected = [...lines.slice(0, index), `changed ${index}${end}`, ...lines.slice(index + 1)].join("");
      expect(withOwnLineEnds(MIXED, edit(MIXED, index, [`changed ${index}`]))).toBe(expected);
    }
  });

  it("keeps the ends of unchanged lines between two edits far apart", () => {
    const edited = edit(edit(MIXED, 0, ["## header"], 0), 9, ["Name = y"]);
    expect(withOwnLineEnds(MIXED, edited)).toBe(`## header\r\n${MIXED.replace("Name = x\r\n", "Name = y\r\n")}`);
  });

  it("pairs lines by place when more lines change than a diff is worth", () => {
    const loaded = Array.from({ length: 1500 }, (_, i) => `line ${i}${i % 3 === 0 ? "\n" : "\r\n"}`).join("");
    const edited = `${Array.from({ length: 1500 }, (_, i) => `new ${i}`).join("\n")}\n`;
    const saved = Array.from({ length: 1500 }, (_, i) => `new ${i}${i % 3 === 0 ? "\n" : "\r\n"}`).join("");
    expect(withOwnLineEnds(loaded, edited)).toBe(saved);
  });
});
