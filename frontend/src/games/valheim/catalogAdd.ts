import type { CatalogAdd } from "../../catalog/browser/mode";
import { normaliseForSearch } from "../../catalog/search";
import type { CatalogInstall, PluginEntry } from "./records";

// The catalog browser's add mode for a Valheim profile: what looks installed, and what an add answered.

type ProfilePlugin = Pick<PluginEntry, "folderName" | "name">;

const compact = (text: string) => normaliseForSearch(text).replace(/[^a-z0-9]/g, "");
const words = (text: string) =>
  normaliseForSearch(text)
    .split(/[^a-z0-9]+/)
    .map((word) => word.trim())
    .filter((word) => word.length >= 5);

const related = (a: string, b: string) => a === b || a.includes(b) || b.includes(a);

/** Whether a listing already looks installed in a BepInEx profile: BepInEx itself always does. */
export function isListingInstalled(name: string, slug: string, plugins: readonly ProfilePlugin[]): boolean {
  const listingForms = [compact(slug), compact(name)].filter((form) => form !== "");
  if (listingForms.some((form) => form.startsWith("bepinex"))) return true;
  for (const plugin of plugins) {
    const folder = compact(plugin.folderName);
    const title = compact(plugin.name);
    const hit = listingForms.some(
      (form) =>
        form === folder ||
        form === title ||
        (folder !== "" && (folder.includes(form) || form.includes(folder))) ||
        (title !== "" && title.includes(form)),
    );
    if (hit) return true;
  }
  const listingWords = [...words(slug), ...words(name)];
  const pluginWords = plugins.flatMap((plugin) => [...words(plugin.folderName), ...words(plugin.name)]);
  return listingWords.some((word) => pluginWords.some((other) => related(word, other)));
}

/** A catalog install's answer in the browser's words: a runtime package is BepInEx. */
export const catalogAdd = (answer: CatalogInstall): CatalogAdd => ({
  alreadyInstalled: answer.alreadyInstalled,
  runtime: answer.kind === "runtime" ? "BepInEx" : null,
  folders: answer.pluginFolders,
});
