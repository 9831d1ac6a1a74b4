import type { BrowseItem, CatalogKind, ToolItem } from "./records";

/** Decomposed, marks dropped, lower case: "ö" matches "o". */
export function normaliseForSearch(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

function matches(fields: (string | null | undefined)[], query: string): boolean {
  const wanted = normaliseForSearch(query.trim());
  if (wanted === "") return true;
  return fields.some((field) => typeof field === "string" && normaliseForSearch(field).includes(wanted));
}

/** The items of a kind and of some games whose name, summary or version holds the query. */
export function searchItems(
  items: BrowseItem[],
  kind: CatalogKind | null,
  query: string,
  gameIds: string[] | null,
): BrowseItem[] {
  return items.filter(
    (item) =>
      (kind === null || item.kind === kind) &&
      (gameIds === null || gameIds.includes(item.gameId)) &&
      matches([item.name, item.summary, item.version], query),
  );
}

/** Tools & Libs also match their role. */
export function searchTools(items: ToolItem[], query: string): ToolItem[] {
  return items.filter((item) => matches([item.name, item.summary, item.version, item.role], query));
}
