import type { ModsCfg } from "./records";

// The native side's text rules for a load order, which the rows must follow exactly: a new order
// names the modules shown, and the set keeps every other line of the file where it stood.

/** Unicode's White_Space, as the native side trims a line (String.prototype.trim takes U+FEFF and leaves U+0085). */
const WHITE_SPACE = new Set([
  0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20, 0x85, 0xa0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
  0x2007, 0x2008, 0x2009, 0x200a, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000,
]);

function trimWhiteSpace(line: string): string {
  let start = 0;
  let end = line.length;
  while (start < end && WHITE_SPACE.has(line.charCodeAt(start))) start += 1;
  while (end > start && WHITE_SPACE.has(line.charCodeAt(end - 1))) end -= 1;
  return line.slice(start, end);
}

/** Trimmed, and past byte-order marks at its start: files joined from two saved "with BOM" carry one on a later line. */
function trimModsCfgLine(line: string): string {
  let trimmed = trimWhiteSpace(line);
  while (trimmed.startsWith("\uFEFF")) trimmed = trimWhiteSpace(trimmed.slice(1));
  return trimmed;
}

const asciiLower = (text: string): string => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());

const hasControlCharacter = (text: string): boolean =>
  [...text].some((character) => {
    const code = character.charCodeAt(0);
    return code < 0x20 || code === 0x7f;
  });

/**
 * A line that names a module: a ".mod" file name without "/", "\" or ":", no control character, not a
 * comment ("#"). Any other line (a player's note, a disabled mod) is the file's own and is no row.
 */
function isModuleName(name: string): boolean {
  return (
    asciiLower(name).endsWith(".mod") && !/[/\\:]/.test(name) && !name.startsWith("#") && !hasControlCharacter(name)
  );
}

/**
 * The modules a mods.cfg enables, top to bottom: its lines trimmed of white space and byte-order marks
 * that name modules, the first of names equal ignoring ASCII case.
 */
export function modsCfgModules(text: string): string[] {
  const seen = new Set<string>();
  const modules: string[] = [];
  for (const line of text.split(/\r?\n/)) {
    const name = trimModsCfgLine(line);
    const key = asciiLower(name);
    if (!isModuleName(name) || seen.has(key)) continue;
    seen.add(key);
    modules.push(name);
  }
  return modules;
}

/** A file that does not exist yet counts as no mods, whatever its text. */
export const shownModCount = (cfg: ModsCfg | null): number => (cfg?.exists ? modsCfgModules(cfg.text).length : 0);

/**
 * A key per row that follows its module, so a moved row stays the same element in its new place:
 * the module with how many rows of the same module come before it.
 */
export function rowKeys(entries: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return entries.map((module) => {
    const before = seen.get(module) ?? 0;
    seen.set(module, before + 1);
    return `${module}#${before}`;
  });
}

/** The list with the entry at `from` taken out and put in at `to`; null when nothing moves. */
export function moveEntry(list: readonly string[], from: number, to: number): string[] | null {
  const inside = (index: number) => Number.isInteger(index) && index >= 0 && index < list.length;
  if (!inside(from) || !inside(to) || from === to) return null;
  const next = [...list];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved as string);
  return next;
}

export function removeEntry(list: readonly string[], index: number): string[] | null {
  if (!Number.isInteger(index) || index < 0 || index >= list.length) return null;
  return list.filter((_, position) => position !== index);
}

/**
 * Where a released drag lands: the row under the pointer, or the last row the pointer passed over
 * when it was released outside every row; null when it lands where it started (or nowhere).
 */
export function dropTarget(start: number, lastHovered: number | null, underPointer: number | null): number | null {
  const target = underPointer ?? lastHovered;
  return target === null || target === start ? null : target;
}
