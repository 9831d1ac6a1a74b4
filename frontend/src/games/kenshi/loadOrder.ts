import type { ModsCfg } from "./records";

/** The modules a mods.cfg enables, top to bottom: its lines trimmed, blank ones dropped. */
export function modsCfgEntries(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

/** A file that does not exist yet counts as no mods, whatever its text. */
export const shownModCount = (cfg: ModsCfg | null): number => (cfg?.exists ? modsCfgEntries(cfg.text).length : 0);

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
