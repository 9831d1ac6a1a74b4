import type { ConfigDocument, ConfigEntry, ConfigSaveResult } from "../records";
import { withLineFeeds, withOwnLineEnds } from "./lineEnds";
import { plural } from "../../../ui/plural";

export const SEARCH_THRESHOLD = 12;
const DESCRIPTION_LIMIT = 160;
const DESCRIPTION_FLOOR = 112;

/** Section and key joined by NUL: neither can hold it, so the pair is unique. */
export const entryId = (entry: Pick<ConfigEntry, "section" | "key">): string => `${entry.section}\u0000${entry.key}`;

export const sectionOf = (entry: ConfigEntry): string => entry.section.trim() || "General";

export interface SectionGroup {
  name: string;
  entries: ConfigEntry[];
}

/** Sections in the order of their first entry. */
export function groupSections(entries: readonly ConfigEntry[]): SectionGroup[] {
  const groups = new Map<string, ConfigEntry[]>();
  for (const entry of entries) {
    const name = sectionOf(entry);
    const list = groups.get(name);
    if (list) list.push(entry);
    else groups.set(name, [entry]);
  }
  return [...groups].map(([name, list]) => ({ name, entries: list }));
}

/**
 * Text folded for searching: lower-cased for the user's locale, without spaces, `_` and `-`, so
 * "slot count", "slot_count" and "SlotCount" are one word.
 */
export const searchFold = (text: string): string => text.toLocaleLowerCase().replace(/[\s_-]+/gu, "");

/** What a search looks through for each entry, folded: made once per document, not per key. */
export const searchHaystacks = (entries: readonly ConfigEntry[]): string[] =>
  entries.map((entry) => searchFold([entry.section, entry.key, entry.description ?? "", entry.value].join(" ")));

export function searchEntries(
  entries: readonly ConfigEntry[],
  search: string,
  haystacks = searchHaystacks(entries),
): ConfigEntry[] {
  const needle = searchFold(search);
  return entries.filter((_, index) => haystacks[index]!.includes(needle));
}

export const matchLine = (count: number) => `${plural(count, "match", "matches")} across the whole file.`;

/** What the editor writes to its file: the edits, or one of the stored sets of defaults. */
export type ConfigAction = "save" | "restore-pack" | "restore-mod";

const DONE: Record<ConfigAction, string> = {
  save: "Saved",
  "restore-pack": "Restored the pack defaults of",
  "restore-mod": "Restored the mod defaults of",
};

/** What the live region says once an action has written the file. */
export const doneLine = (action: ConfigAction, fileName: string): string => `${DONE[action]} ${fileName}.`;

/**
 * Where the text a save or a restore replaced is kept, as the editor tells it afterwards: a text
 * another program saved after the editor loaded the file comes first, since nothing else shows it.
 */
export type KeptCopy = { kind: "outside-change" | "previous"; path: string };

export function keptCopy(answer: Pick<ConfigSaveResult, "previousCopyPath" | "outsideChangePath">): KeptCopy | null {
  if (answer.outsideChangePath) return { kind: "outside-change", path: answer.outsideChangePath };
  if (answer.previousCopyPath) return { kind: "previous", path: answer.previousCopyPath };
  return null;
}

export const OUTSIDE_CHANGE_TITLE = "Another program saved this file while Tallowbox was writing it.";
export const OUTSIDE_CHANGE_LINE =
  "Your change is in the file. The text the other program saved is kept in this copy until the next save or restore replaces it:";
export const PREVIOUS_COPY_LINE = "The version before is kept in";

export const showingLine = (section: string, count: number) =>
  `Showing ${section} (${plural(count, "setting", "settings")}).`;

export function headerText(doc: ConfigDocument, sectionCount: number): string {
  if (doc.entries.length > 0) {
    const sections = sectionCount > 1 ? ` in ${sectionCount} sections` : "";
    return `${plural(doc.entries.length, "setting", "settings")}${sections}. Edit with controls, or open the text editor if you need the raw file.`;
  }
  if (!doc.hasPackBaseline)
    return "No pack default is stored for this file. Mod defaults are used when the file includes them.";
  return doc.isDirtyFromPack
    ? "This copy differs from the pack default. The pack file is unchanged."
    : "This copy currently matches the pack default.";
}

/** A long description cut at a word near the limit; null when it is shown whole. */
export function truncatedDescription(text: string): string | null {
  if (text.length <= DESCRIPTION_LIMIT) return null;
  const head = text.slice(0, DESCRIPTION_LIMIT);
  const cut = Math.max(head.lastIndexOf(" "), DESCRIPTION_FLOOR);
  return `${head.slice(0, cut).trimEnd()}…`;
}

export function factsLine(entry: ConfigEntry): string {
  const facts: string[] = [];
  if (entry.minValue != null && entry.maxValue != null) facts.push(`Range ${entry.minValue} to ${entry.maxValue}`);
  facts.push(entry.packValue != null ? `Pack default: ${entry.packValue}` : "No pack default");
  const mod = entry.defaultValue != null ? ` · Mod default: ${entry.defaultValue}` : "";
  return `${facts.join(" · ")}${mod}`;
}

export const entryName = (entry: ConfigEntry, searching: boolean, sectionCount: number): string =>
  searching || sectionCount <= 1 ? `${sectionOf(entry)} / ${entry.key}` : entry.key;

export const isTicked = (value: string): boolean => value.toLowerCase() === "true";

/** A toggle writes "true" or "false"; ticked back to how it was loaded, it gives the loaded text ("True") again. */
export const toggleValue = (entry: ConfigEntry, ticked: boolean): string =>
  ticked === isTicked(entry.value) ? entry.value : String(ticked);

export const numberStep = (settingType: string | null | undefined): string =>
  ["single", "double"].includes((settingType ?? "").toLowerCase()) ? "any" : "1";

/** The choices of a list, the current value first when it is not one of them. */
export const choiceOptions = (entry: ConfigEntry, value: string): string[] =>
  entry.acceptableValues.includes(value) ? [...entry.acceptableValues] : [value, ...entry.acceptableValues];

export type EditorKind = "toggle" | "number" | "choice" | "text";

export const editorKind = (entry: ConfigEntry): EditorKind =>
  entry.editor === "toggle" || entry.editor === "number" || entry.editor === "choice" ? entry.editor : "text";

export const needsTextNote = (entry: ConfigEntry): boolean =>
  editorKind(entry) === "text" && entry.acceptableValues.length === 0;

/**
 * The user's edits by entry identity, and only those: an untouched file has none, so it opens
 * unchanged whatever its formatting, and a setting written twice in a section is never taken for an
 * edit of the other.
 */
export type Edits = ReadonlyMap<string, string>;

export const editedValue = (entry: ConfigEntry, edits: Edits): string => edits.get(entryId(entry)) ?? entry.value;

export interface ConfigValueChange {
  section: string;
  key: string;
  value: string;
}

/** A setting's lines in the file (more than one when it is written twice), and its place. */
export interface SettingLines {
  /** The place of its first line among the file's settings. */
  at: number;
  lines: ConfigEntry[];
}

/** Each setting by identity: made once per document, so a change check follows the edits only. */
export type SettingIndex = ReadonlyMap<string, SettingLines>;

export function settingIndex(entries: readonly ConfigEntry[]): SettingIndex {
  const index = new Map<string, SettingLines>();
  entries.forEach((entry, at) => {
    const id = entryId(entry);
    const setting = index.get(id);
    if (setting) setting.lines.push(entry);
    else index.set(id, { at, lines: [entry] });
  });
  return index;
}

/** An edit changes the file when some line of its setting holds another value. */
const changes = (setting: SettingLines | undefined, value: string): setting is SettingLines =>
  setting?.lines.some((line) => line.value !== value) === true;

/**
 * The edits a save would change the file with, in the file's order (a save writes the value to
 * every line of that setting).
 */
export function changedValues(
  doc: ConfigDocument,
  edits: Edits,
  index: SettingIndex = settingIndex(doc.entries),
): ConfigValueChange[] {
  const found: { at: number; change: ConfigValueChange }[] = [];
  for (const [id, value] of edits) {
    const setting = index.get(id);
    if (!changes(setting, value)) continue;
    const [first] = setting.lines;
    found.push({ at: setting.at, change: { section: first!.section, key: first!.key, value } });
  }
  return found.sort((a, b) => a.at - b.at).map(({ change }) => change);
}

/**
 * The document after a structured save of these edits, from the save's answer: every line of an
 * edited setting holds its value and the file has its new hash. The text is not the file's any more
 * (the native side rewrote the lines), so it is read again before it is shown.
 */
export function afterStructuredSave(doc: ConfigDocument, edits: Edits, contentHash: string): ConfigDocument {
  return { ...doc, contentHash, entries: doc.entries.map((entry) => ({ ...entry, value: editedValue(entry, edits) })) };
}

/**
 * The edited text with each line's own line end (a text field hands back line feeds only), so a
 * text save changes only the lines the user changed.
 */
export const textToSave = (doc: ConfigDocument, text: string): string => withOwnLineEnds(doc.text, text);

/** `fieldText` is the document's text as the text field shows it (line feeds only), made once. */
export function isChanged(
  doc: ConfigDocument,
  textMode: boolean,
  text: string,
  edits: Edits,
  fieldText = withLineFeeds(doc.text),
  index: SettingIndex = settingIndex(doc.entries),
): boolean {
  if (textMode) return withLineFeeds(text) !== fieldText;
  return [...edits].some(([id, value]) => changes(index.get(id), value));
}

export interface ConfigSaveRequest {
  fileName: string;
  expectedHash: string;
  mode: "text" | "structured";
  text?: string;
  values?: ConfigValueChange[];
}

/** Text saves send the whole text; structured saves only the settings whose value changes. */
export function saveRequest(
  doc: ConfigDocument,
  textMode: boolean,
  text: string,
  edits: Edits,
  index?: SettingIndex,
): ConfigSaveRequest {
  const base = { fileName: doc.fileName, expectedHash: doc.contentHash };
  if (textMode) return { ...base, mode: "text", text: textToSave(doc, text) };
  return { ...base, mode: "structured", values: changedValues(doc, edits, index) };
}

export const hasModDefaults = (doc: ConfigDocument): boolean => doc.entries.some((entry) => entry.defaultValue != null);

/** The problem of a number field whose text is not a number or leaves the bounds; null when it is fine. */
export function valueProblem(entry: ConfigEntry, value: string): string | null {
  if (editorKind(entry) !== "number") return null;
  const number = Number(value);
  if (value.trim() === "" || !Number.isFinite(number)) return "Enter a number.";
  const min = entry.minValue != null ? Number(entry.minValue) : Number.NaN;
  const max = entry.maxValue != null ? Number(entry.maxValue) : Number.NaN;
  if ((Number.isFinite(min) && number < min) || (Number.isFinite(max) && number > max)) {
    return `Outside the range ${entry.minValue ?? "…"} to ${entry.maxValue ?? "…"}.`;
  }
  return null;
}

export interface InvalidEdit {
  entry: ConfigEntry;
  problem: string;
}

/**
 * The edits a save would write although their editor marks them invalid, in the file's order. A
 * value the file already held is not an edit, so an odd value the user left alone never blocks.
 */
export function invalidEdits(edits: Edits, index: SettingIndex): InvalidEdit[] {
  const found: { at: number; invalid: InvalidEdit }[] = [];
  for (const [id, value] of edits) {
    const setting = index.get(id);
    if (!changes(setting, value)) continue;
    const entry = setting.lines[0]!;
    const problem = valueProblem(entry, value);
    if (problem !== null) found.push({ at: setting.at, invalid: { entry, problem } });
  }
  return found.sort((a, b) => a.at - b.at).map(({ invalid }) => invalid);
}

/** Why Save is off, beside it: the first invalid setting by its full name, since its row may be out of view. */
export function saveBlockedLine(invalid: readonly InvalidEdit[]): string | null {
  const [first] = invalid;
  if (!first) return null;
  const others = invalid.length > 1 ? ` Also ${plural(invalid.length - 1, "other setting", "other settings")}.` : "";
  return `Cannot save ${sectionOf(first.entry)} / ${first.entry.key}. ${first.problem}${others}`;
}
