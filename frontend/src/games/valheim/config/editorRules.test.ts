import { describe, expect, it } from "vitest";
import type { ConfigDocument, ConfigEntry } from "../records";
import {
  afterStructuredSave,
  choiceOptions,
  doneLine,
  editedValue,
  editorKind,
  entryName,
  factsLine,
  groupSections,
  headerText,
  changedValues,
  invalidEdits,
  isChanged,
  isTicked,
  keptCopy,
  matchLine,
  needsTextNote,
  numberStep,
  saveBlockedLine,
  saveRequest,
  searchEntries,
  settingIndex,
  showingLine,
  toggleValue,
  truncatedDescription,
  valueProblem,
  entryId,
} from "./editorRules";

const entry = (over: Partial<ConfigEntry> = {}): ConfigEntry => ({
  section: "General",
  key: "Enabled",
  value: "true",
  description: null,
  settingType: null,
  defaultValue: null,
  acceptableValues: [],
  minValue: null,
  maxValue: null,
  packValue: null,
  editor: "text",
  ...over,
});

const doc = (entries: ConfigEntry[], over: Partial<ConfigDocument> = {}): ConfigDocument => ({
  fileName: "a.cfg",
  contentHash: "h1",
  text: "raw",
  hasPackBaseline: false,
  isDirtyFromPack: true,
  entries,
  ...over,
});

describe("sections", () => {
  it("groups blank sections under General, in the order of first entries", () => {
    const groups = groupSections([
      entry({ section: "B", key: "x" }),
      entry({ section: "  ", key: "y" }),
      entry({ section: "B", key: "z" }),
      entry({ section: "", key: "w" }),
    ]);
    expect(groups.map((g) => [g.name, g.entries.map((e) => e.key)])).toEqual([
      ["B", ["x", "z"]],
      ["General", ["y", "w"]],
    ]);
  });
});

describe("search and lines", () => {
  const entries = [
    entry({ section: "Speed", key: "Run", description: "How FAST you run", value: "2" }),
    entry({ section: "Look", key: "Hue", value: "red" }),
  ];
  it.each([
    ["fast", ["Run"]],
    ["  LOOK ", ["Hue"]],
    ["red", ["Hue"]],
    ["nothing", []],
  ])("search %j finds %j", (search, keys) => {
    expect(searchEntries(entries, search).map((e) => e.key)).toEqual(keys);
  });

  const slots = [
    entry({ section: "Server_Options", key: "SlotCount", value: "4" }),
    entry({ section: "Look", key: "hair-colour", value: "dark red" }),
  ];
  it.each([
    ["slotcount", ["SlotCount"]],
    ["slot count", ["SlotCount"]],
    ["SLOT_COUNT", ["SlotCount"]],
    ["slot-count", ["SlotCount"]],
    ["  Slot\tCount ", ["SlotCount"]],
    ["server options", ["SlotCount"]],
    ["hair colour", ["hair-colour"]],
    ["HairColour", ["hair-colour"]],
    ["darkred", ["hair-colour"]],
    ["slot counts", []],
    ["count slot", []],
  ])("search %j ignores case, spaces, _ and - and finds %j", (search, keys) => {
    expect(searchEntries(slots, search).map((e) => e.key)).toEqual(keys);
  });
  it.each([
    [matchLine(1), "1 match across the whole file."],
    [matchLine(3), "3 matches across the whole file."],
    [showingLine("Speed", 1), "Showing Speed (1 setting)."],
    [showingLine("Speed", 2), "Showing Speed (2 settings)."],
    [doneLine("save", "a.cfg"), "Saved a.cfg."],
    [doneLine("restore-pack", "a.cfg"), "Restored the pack defaults of a.cfg."],
    [doneLine("restore-mod", "a.cfg"), "Restored the mod defaults of a.cfg."],
  ])("%s", (line, expected) => expect(line).toBe(expected));

  it.each([
    [false, 1, "General / Enabled"],
    [false, 2, "Enabled"],
    [true, 2, "General / Enabled"],
  ])("names an entry (searching %s, %i sections)", (searching, sections, name) => {
    expect(entryName(entry(), searching, sections)).toBe(name);
  });
});

describe("kept copy", () => {
  const previous = "/p/BepInEx/config/a.cfg.previous";
  it.each([
    ["nothing kept", { previousCopyPath: null, outsideChangePath: null }, null],
    ["fields left out", {}, null],
    [
      "the previous copy",
      { previousCopyPath: previous, outsideChangePath: null },
      { kind: "previous", path: previous },
    ],
    [
      "another program's text, before the previous copy it is",
      { previousCopyPath: previous, outsideChangePath: previous },
      { kind: "outside-change", path: previous },
    ],
  ])("tells %s", (_, answer, kept) => expect(keptCopy(answer)).toEqual(kept));
});

describe("header", () => {
  it.each([
    [doc([entry()]), 1, "1 setting. Edit with controls, or open the text editor if you need the raw file."],
    [
      doc([entry(), entry({ key: "b", section: "X" })]),
      2,
      "2 settings in 2 sections. Edit with controls, or open the text editor if you need the raw file.",
    ],
    [
      doc([], { hasPackBaseline: true, isDirtyFromPack: true }),
      0,
      "This copy differs from the pack default. The pack file is unchanged.",
    ],
    [doc([], { hasPackBaseline: true, isDirtyFromPack: false }), 0, "This copy currently matches the pack default."],
    [doc([]), 0, "No pack default is stored for this file. Mod defaults are used when the file includes them."],
  ])("case %#", (document, sections, text) => expect(headerText(document, sections)).toBe(text));
});

describe("description truncation", () => {
  const words = (n: number) => "word ".repeat(n);
  it.each([
    ["exactly 160 characters is whole", "x".repeat(160), null],
    ["cut back to the last space", `${words(40)}`.slice(0, 200), `${words(32).trimEnd()}…`],
    ["no late space: cut at 112", `${"a".repeat(100)} ${"b".repeat(100)}`, `${"a".repeat(100)} ${"b".repeat(11)}…`],
  ])("%s", (_name, text, expected) => expect(truncatedDescription(text)).toBe(expected));
});

describe("facts line", () => {
  it.each([
    [entry(), "No pack default"],
    [
      entry({ minValue: "0", maxValue: "10", packValue: "5", defaultValue: "1" }),
      "Range 0 to 10 · Pack default: 5 · Mod default: 1",
    ],
    [entry({ minValue: "0", defaultValue: "1" }), "No pack default · Mod default: 1"],
  ])("case %#", (e, line) => expect(factsLine(e)).toBe(line));
});

describe("editors", () => {
  it.each([
    ["toggle", "toggle"],
    ["number", "number"],
    ["choice", "choice"],
    ["text", "text"],
    ["slider", "text"],
  ])("%s edits as %s", (editor, kind) => expect(editorKind(entry({ editor }))).toBe(kind));

  it.each([
    ["True", true],
    ["true", true],
    ["false", false],
    ["yes", false],
  ])("toggle %s ticked %s", (value, ticked) => expect(isTicked(value)).toBe(ticked));

  it.each([
    ["True", false, "false"],
    ["True", true, "True"],
    ["false", true, "true"],
    ["FALSE", false, "FALSE"],
  ])("toggle loaded as %s, ticked %s, writes %s", (value, ticked, written) =>
    expect(toggleValue(entry({ value }), ticked)).toBe(written),
  );

  it.each([
    ["Single", "any"],
    ["DOUBLE", "any"],
    ["Int32", "1"],
    [null, "1"],
  ])("setting type %s steps %s", (type, step) => expect(numberStep(type)).toBe(step));

  it("offers an unknown current choice first", () => {
    const choice = entry({ editor: "choice", acceptableValues: ["Low", "High"] });
    expect(choiceOptions(choice, "Mid")).toEqual(["Mid", "Low", "High"]);
    expect(choiceOptions(choice, "High")).toEqual(["Low", "High"]);
  });

  it("notes text editors without typed metadata", () => {
    expect(needsTextNote(entry())).toBe(true);
    expect(needsTextNote(entry({ acceptableValues: ["a"] }))).toBe(false);
    expect(needsTextNote(entry({ editor: "toggle" }))).toBe(false);
  });

  const number = entry({ editor: "number", minValue: "0", maxValue: "10" });
  it.each([
    [number, "5", null],
    [number, "", "Enter a number."],
    [number, "abc", "Enter a number."],
    [number, "11", "Outside the range 0 to 10."],
    [entry({ editor: "number" }), "-3", null],
    [entry({ editor: "text" }), "abc", null],
  ])("value problem %#", (e, value, problem) => expect(valueProblem(e, value)).toBe(problem));
});

describe("changes and save requests", () => {
  const first = entry({ key: "a", value: "1" });
  const second = entry({ key: "b", value: "2" });
  const document = doc([first, second]);
  const none = new Map<string, string>();

  it("is changed only when an edit differs from the loaded value", () => {
    expect(isChanged(document, false, "raw", none)).toBe(false);
    expect(isChanged(document, false, "raw", new Map([[entryId(second), "2"]]))).toBe(false);
    const edited = new Map([[entryId(second), "3"]]);
    expect(isChanged(document, false, "raw", edited)).toBe(true);
    expect(isChanged(document, true, "raw", edited)).toBe(false);
    expect(isChanged(document, true, "raw!", edited)).toBe(true);
  });

  // A file as hand-edited files are: formatting the editor would not write, and a setting written
  // twice in one section with two values.
  const twice = doc(
    [
      entry({ key: "Range", value: "4" }),
      entry({ key: "Range", value: "5" }),
      entry({ key: "On", value: "True", editor: "toggle" }),
    ],
    {
      text: "[General]\r\nRange=4\r\n  Range = 5\r\nOn = True\r\n",
    },
  );
  it("opens unchanged whatever the file's formatting, a setting written twice included", () => {
    expect(isChanged(twice, false, twice.text, none)).toBe(false);
    expect(isChanged(twice, true, twice.text, none)).toBe(false);
    expect(twice.entries.map((e) => editedValue(e, none))).toEqual(["4", "5", "True"]);
  });
  it.each([
    [
      "a setting written twice edited to one of its values",
      [["Range", "4"]],
      [{ section: "General", key: "Range", value: "4" }],
    ],
    ["a toggle unticked", [["On", "false"]], [{ section: "General", key: "On", value: "false" }]],
    ["a toggle set back to its loaded text", [["On", "True"]], []],
    [
      "edits in another order come in the file's order",
      [
        ["On", "false"],
        ["Range", "9"],
      ],
      [
        { section: "General", key: "Range", value: "9" },
        { section: "General", key: "On", value: "false" },
      ],
    ],
  ])("sends the settings that change: %s", (_name, pairs, values) => {
    const edits = new Map(pairs.map(([key, value]) => [entryId(entry({ key: key! })), value!]));
    expect(changedValues(twice, edits)).toEqual(values);
  });

  it("shows a structured save from its answer: every line of an edited setting holds its value", () => {
    const edits = new Map([[entryId(entry({ key: "Range" })), "9"]]);
    const saved = afterStructuredSave(twice, edits, "h2");
    expect(saved.contentHash).toBe("h2");
    expect(saved.entries.map((e) => e.value)).toEqual(["9", "9", "True"]);
    expect(isChanged(saved, false, saved.text, new Map())).toBe(false);
  });

  it("sends only the changed setting in a structured save, and the whole text in a text save", () => {
    const edits = new Map([[entryId(second), "3"]]);
    expect(saveRequest(document, false, "raw", edits)).toEqual({
      fileName: "a.cfg",
      expectedHash: "h1",
      mode: "structured",
      values: [{ section: "General", key: "b", value: "3" }],
    });
    expect(saveRequest(document, true, "new", edits)).toEqual({
      fileName: "a.cfg",
      expectedHash: "h1",
      mode: "text",
      text: "new",
    });
  });
  it.each([
    ["a = 1\nb = 2\n", "a = 1\nb = 3\n", "a = 1\nb = 3\n"],
    ["a = 1\r\nb = 2\r\n", "a = 1\nb = 3\n", "a = 1\r\nb = 3\r\n"],
    ["a = 1\r\nb = 2", "a = 1\r\nb = 3\nc = 4", "a = 1\r\nb = 3\r\nc = 4"],
    ["## one\ntwo\r\nb = 2\r\n", "## one\ntwo\nb = 3\n", "## one\ntwo\r\nb = 3\r\n"],
  ])("a text save of %j keeps its line ends", (loaded, edited, saved) => {
    const doc = { ...document, text: loaded };
    expect(saveRequest(doc, true, edited, none).text).toBe(saved);
  });
  it("does not count line ends a text field changed as an edit", () => {
    const doc = { ...document, text: "a = 1\r\nb = 2\r\n" };
    expect(isChanged(doc, true, "a = 1\nb = 2\n", none)).toBe(false);
    expect(isChanged(doc, true, "a = 1\nb = 3\n", none)).toBe(true);
    expect(isChanged({ ...doc, text: "a\rb" }, true, "a\nb", none)).toBe(false);
  });
});

describe("invalid edits", () => {
  const slots = entry({
    section: "Server",
    key: "SlotCount",
    value: "4",
    editor: "number",
    minValue: "0",
    maxValue: "8",
  });
  const speed = entry({ key: "Speed", value: "1", editor: "number" });
  const odd = entry({ key: "Odd", value: "99", editor: "number", minValue: "0", maxValue: "8" });
  const name = entry({ key: "Name", value: "x" });
  const index = settingIndex([slots, speed, odd, name]);
  const edits = (...pairs: [ConfigEntry, string][]) => new Map(pairs.map(([e, value]) => [entryId(e), value]));

  it.each([
    ["nothing edited", edits(), []],
    ["a value in range", edits([slots, "8"]), []],
    ["a value above the range", edits([slots, "99"]), [["SlotCount", "Outside the range 0 to 8."]]],
    ["a value below the range", edits([slots, "-1"]), [["SlotCount", "Outside the range 0 to 8."]]],
    ["a number field left empty", edits([speed, ""]), [["Speed", "Enter a number."]]],
    ["an odd value the file already held", edits([odd, "99"]), []],
    ["text is never checked", edits([name, "99"]), []],
    [
      "several, in the file's order",
      edits([speed, "x"], [slots, "9"]),
      [
        ["SlotCount", "Outside the range 0 to 8."],
        ["Speed", "Enter a number."],
      ],
    ],
  ])("%s", (_case, edited, expected) => {
    expect(invalidEdits(edited, index).map(({ entry: e, problem }) => [e.key, problem])).toEqual(expected);
  });

  it.each([
    [edits(), null],
    [edits([slots, "99"]), "Cannot save Server / SlotCount. Outside the range 0 to 8."],
    [
      edits([slots, "99"], [speed, ""]),
      "Cannot save Server / SlotCount. Outside the range 0 to 8. Also 1 other setting.",
    ],
  ])("save blocked line %#", (edited, line) => expect(saveBlockedLine(invalidEdits(edited, index))).toBe(line));
});
