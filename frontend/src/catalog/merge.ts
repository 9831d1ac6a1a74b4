import type { BrowseItem, CatalogEntry, Project } from "./records";

const indexKey = (gameId: string, kind: string, name: string) => `${gameId}:${kind}:${name.trim().toLowerCase()}`;

const firstText = (...values: (string | undefined)[]) =>
  values.find((value) => value !== undefined && value !== "") ?? "";

/** Mod and pack projects joined with their catalog releases by game, kind and name; the rest of the catalog after them. */
export function mergeBrowseItems(projects: Project[], entries: CatalogEntry[]): BrowseItem[] {
  const index = new Map<string, CatalogEntry>();
  for (const entry of entries) index.set(indexKey(entry.gameId, entry.kind, entry.name), entry);
  const used = new Set<string>();
  const items: BrowseItem[] = [];
  for (const project of projects) {
    if (project.kind !== "mod" && project.kind !== "pack") continue;
    const key = indexKey(project.gameId, project.kind, project.name);
    const entry = index.get(key);
    used.add(key);
    items.push({
      id: entry?.id ?? project.id,
      gameId: project.gameId,
      kind: project.kind,
      name: project.name,
      version: firstText(entry?.version, project.version),
      summary: firstText(project.shortSummary, project.summary, entry?.summary),
      releaseObjectKey: entry?.releaseObjectKey ?? "",
      contentSha256: entry?.contentSha256 ?? null,
      iconUrl: project.iconUrl,
      projectId: project.id,
    });
  }
  for (const [key, entry] of index) {
    if (used.has(key)) continue;
    items.push({ ...entry, iconUrl: null });
  }
  return items.sort((a, b) => a.name.localeCompare(b.name));
}
