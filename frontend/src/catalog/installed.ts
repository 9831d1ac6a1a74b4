import { normaliseForSearch } from "./search";

/** A plugin of a Valheim profile, as its plugin list reports it. */
export interface ProfilePlugin {
  folderName: string;
  name: string;
}

const compact = (text: string) => normaliseForSearch(text).replace(/[^a-z0-9]/g, "");
const words = (text: string) =>
  normaliseForSearch(text)
    .split(/[^a-z0-9]+/)
    .map((word) => word.trim())
    .filter((word) => word.length >= 5);

const related = (a: string, b: string) => a === b || a.includes(b) || b.includes(a);

/** Whether a listing already looks installed in a profile (add mode of the catalog). */
export function isListingInstalled(name: string, slug: string, plugins: ProfilePlugin[], hasBepinex: boolean): boolean {
  const listingForms = [compact(slug), compact(name)].filter((form) => form !== "");
  if (hasBepinex && listingForms.some((form) => form.startsWith("bepinex"))) return true;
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
