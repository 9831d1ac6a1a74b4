import type { ConfigFileSummary, PluginEntry } from "./records";
import type { AppState, Profile } from "../../state/schemas";
import { isBepinexProfile } from "./bepinexProfile";
import { plural } from "../../ui/plural";

const lowered = (text: string) => text.trim().toLowerCase();

/** BepInEx itself sits among the plugin folders but is the runtime, not a mod. */
export function isBepinexEntry(entry: PluginEntry): boolean {
  const forms = [entry.folderName, entry.name, entry.id].map(lowered);
  return (
    forms.includes("bepinex") || lowered(entry.folderName) === "bepinex.core" || lowered(entry.name) === "bepinex.core"
  );
}

export const shownPlugins = (entries: readonly PluginEntry[]): PluginEntry[] =>
  entries.filter((entry) => !isBepinexEntry(entry));

/** Where a plugin lies in the plugins folder: a loose assembly's file, else its folder. Unique in one list. */
export const pluginPlace = (entry: PluginEntry): string => entry.fileName ?? entry.folderName;

/** The name a plugin folder shows: its plugins' names as their assemblies give them, else its own. */
export function pluginTitle(entry: PluginEntry): string {
  const names = entry.plugins?.map((plugin) => plugin.name) ?? [];
  return names.length > 0 ? names.join(", ") : entry.name;
}

export const isRuntimeConfig = (fileName: string): boolean => lowered(fileName) === "bepinex.cfg";

/** Lower case, a final ".cfg" dropped, only a to z and 0 to 9 kept. */
export function configKey(text: string): string {
  return text
    .toLowerCase()
    .replace(/\.cfg$/, "")
    .replace(/[^a-z0-9]/g, "");
}

function fileScore(fileKey: string, pluginKeys: readonly string[]): number {
  let best = 0;
  for (const key of pluginKeys) {
    const score = fileKey === key ? 3 : fileKey.startsWith(key) ? 2 : fileKey.includes(key) ? 1 : 0;
    best = Math.max(best, score);
  }
  return best;
}

/**
 * The configuration files of a plugin folder, best match first; the runtime's own file never
 * matches. BepInEx names a plugin's file by its GUID, so the GUIDs and names its assemblies give
 * count too. Made once per list of files: the files' keys are worked out once, and each plugin's
 * match once, when a row first asks for it.
 */
export function configFileIndex(files: readonly ConfigFileSummary[]): (plugin: PluginEntry) => string[] {
  const candidates = files
    .filter((file) => !isRuntimeConfig(file.fileName))
    .map((file) => ({ name: file.fileName, key: configKey(file.fileName) }));
  const known = new WeakMap<PluginEntry, string[]>();
  const match = (plugin: PluginEntry): string[] => {
    const declared = (plugin.plugins ?? []).flatMap((entry) => [entry.guid, entry.name]);
    const keys = [plugin.folderName, plugin.name, plugin.id, ...declared]
      .map(configKey)
      .filter((key) => key.length >= 3);
    if (keys.length === 0) return [];
    return candidates
      .map((file) => ({ name: file.name, score: fileScore(file.key, keys) }))
      .filter((found) => found.score > 0)
      .sort((a, b) => b.score - a.score || a.name.localeCompare(b.name))
      .map((found) => found.name);
  };
  return (plugin) => {
    let found = known.get(plugin);
    if (found === undefined) {
      found = match(plugin);
      known.set(plugin, found);
    }
    return found;
  };
}

/** The picked file while it is listed, else the first that is not the runtime's, else the first. */
export function selectedConfigFile(files: readonly ConfigFileSummary[], picked: string | null): string | null {
  if (picked !== null && files.some((file) => file.fileName === picked)) return picked;
  return (files.find((file) => !isRuntimeConfig(file.fileName)) ?? files[0])?.fileName ?? null;
}

/** A plugin row's button to its configuration: the short label, its tooltip, and a name that says whose files it opens. */
export function cfgButton(count: number, title: string): { label: string; tooltip: string; name: string } {
  return {
    label: count > 1 ? `.cfg (${count})` : ".cfg",
    tooltip: `Open ${plural(count, "configuration file")}`,
    name: count > 1 ? `Open ${title} .cfg, ${count} files` : `Open ${title} .cfg`,
  };
}

export const configFileLabel = (file: ConfigFileSummary): string =>
  isRuntimeConfig(file.fileName)
    ? `${file.fileName} · runtime`
    : file.hasPackBaseline
      ? `${file.fileName} · pack baseline`
      : file.fileName;

export function loadedModsLine(loaded: readonly string[], chainloaderComplete: boolean): string | null {
  if (loaded.length === 0) return null;
  return `Loaded mods: ${loaded.join(", ")}${chainloaderComplete ? " · BepInEx finished loading." : ""}`;
}

const sameIds = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((id, index) => id === b[index]);

/**
 * The state poller's edit: each answered plugin list replaces its profile's mods and load order when
 * the ids differ in length or at any position. Profiles without an answer stay as they are.
 */
export function withPluginAnswers(doc: AppState, answers: ReadonlyMap<string, readonly PluginEntry[]>): AppState {
  let changed = false;
  const profiles = doc.profiles.map((profile) => {
    const answer = answers.get(profile.id);
    if (!answer || !isBepinexProfile(profile)) return profile;
    const ids = answer.map((entry) => entry.id);
    if (
      sameIds(
        ids,
        profile.mods.map((mod) => mod.packageId),
      )
    )
      return profile;
    changed = true;
    return {
      ...profile,
      mods: ids.map((packageId) => ({ packageId, versionId: "local" })),
      loadOrder: [...ids],
    } satisfies Profile;
  });
  return changed ? { ...doc, profiles } : doc;
}
