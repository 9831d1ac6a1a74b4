import type { InstalledMod, ModFolderInstall } from "./records";
import { plural } from "../../ui/plural";

/** The notice after a mod folder install; outside the add panel it also says when the list applies. */
export function installNotice(result: ModFolderInstall, inAddPanel: boolean): string {
  const replaced = result.replacedExisting ? " (replaced existing; backup kept in Tallowbox's data folder)" : "";
  const applies = inAddPanel ? "" : " Play applies that list when you launch.";
  return `Installed ${result.folderName}${replaced}. Added ${result.moduleFilenames.join(", ")} to this profile’s enable list.${applies}`;
}

export function loadOrderDescription(count: number, otherFolders: number): string {
  const base = `Top to bottom is what this profile enables on Play (${plural(count, "mod", "mods")}). Drag the grip, or use the arrows next to its number, to reorder. Changes save right away. Remove only drops a mod from this list (folders on disk stay).`;
  const others =
    otherFolders > 0
      ? ` ${plural(otherFolders, "other folder is", "other folders are")} on the shared install and can still appear in the Kenshi list unchecked.`
      : " Other profiles’ folders can still appear in the Kenshi launcher list; they stay unchecked unless they are here.";
  return `${base}${others}`;
}

/** What the live region says after a keyboard move: the mod and its new place, counted from one. */
export const movedLine = (module: string, index: number, count: number): string =>
  `Moved ${module} to position ${index + 1} of ${count}.`;

/** An installed mod's Add button: its visible words first, then the mod it adds. */
export const addLabel = (moduleFilename: string): string => `Add to profile: ${moduleFilename}`;

const TEST_MODULE_KEY = "tallowboxsmoke";

/** The application's own smoke-test module, which the installed list never shows. */
export function isHiddenTestModule(moduleFilename: string): boolean {
  const lowered = moduleFilename.trim().toLowerCase();
  const key = lowered.replace(/\.mod$/, "").replace(/[\s_-]+/g, "");
  return (
    key === TEST_MODULE_KEY ||
    lowered === "tallowbox smoke.mod" ||
    lowered === "tallowboxsmoke.mod" ||
    lowered.startsWith("tallowbox smoke")
  );
}

/** The enable list's entries by lower-cased name, made once per list so each row looks up one key. */
export const enableListKeys = (entries: readonly string[]): ReadonlySet<string> =>
  new Set(entries.map((entry) => entry.toLowerCase()));

export const isInEnableList = (moduleFilename: string, keys: ReadonlySet<string>): boolean =>
  keys.has(moduleFilename.toLowerCase());

/** The runtime lines of an installed mod: RE_Kenshi and BepInEx needs with their native parts. */
export function requirementLines(mod: InstalledMod): string[] {
  const extensions = mod.nativeExtensions.length;
  const lines: string[] = [];
  if (mod.runtimeRequirements.includes("re-kenshi")) {
    lines.push(
      `Requires RE_Kenshi${extensions > 0 ? ` · ${plural(extensions, "native extension", "native extensions")}` : ""}`,
    );
  }
  if (mod.runtimeRequirements.includes("bepinex")) {
    lines.push(
      `Requires BepInEx${extensions > 0 ? ` · ${plural(extensions, "native assembly", "native assemblies")}` : ""}`,
    );
  }
  return lines;
}

export const sourceText = (mod: InstalledMod): string =>
  mod.source === "steam-workshop" ? "Steam Workshop" : "Native folder";
