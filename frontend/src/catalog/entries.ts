import { isSafeObjectKey, normaliseSha256 } from "./addresses";
import type { CatalogContext } from "./config";
import { getJson, isRecord, queryString, withoutTrailingSlash } from "./http";
import { type CatalogEntry, isCatalogKind, type ReaderAnswer } from "./records";

export type EntriesAnswer = ReaderAnswer<"entries", CatalogEntry[]>;

const SELECT = "id,game_id,kind,name,version,summary,release_object_key,content_sha256";

/** One database row as an entry, or null for a row the catalog must not show. */
export function rowToEntry(row: unknown): CatalogEntry | null {
  if (!isRecord(row)) return null;
  if (!isSafeObjectKey(row.release_object_key)) return null;
  if (row.visibility !== undefined && row.visibility !== "published") return null;
  if (!isCatalogKind(row.kind) || typeof row.id !== "string" || typeof row.name !== "string") return null;
  if (row.game_id === undefined || row.game_id === null) return null;
  return {
    id: row.id,
    gameId: String(row.game_id),
    kind: row.kind,
    name: row.name,
    version: typeof row.version === "string" ? row.version : "",
    summary: typeof row.summary === "string" ? row.summary : "",
    releaseObjectKey: row.release_object_key,
    contentSha256: normaliseSha256(row.content_sha256),
  };
}

/** Published catalog releases, by name; never throws. */
export async function readCatalogEntries({ config, fetcher }: CatalogContext, gameId?: string): Promise<EntriesAnswer> {
  const failed = (reason: EntriesAnswer["reason"]): EntriesAnswer => ({ ok: false, reason, entries: [] });
  if (config.databaseOrigin === "" || config.publishableKey === "") return failed("unconfigured");
  const query = queryString([
    ["select", SELECT],
    ["visibility", "eq.published"],
    ["order", "name.asc"],
    ["game_id", gameId === undefined ? undefined : `eq.${gameId}`],
  ]);
  const fetched = await getJson(
    fetcher,
    `${withoutTrailingSlash(config.databaseOrigin)}/rest/v1/catalog_entries${query}`,
    {
      apikey: config.publishableKey,
      Authorization: `Bearer ${config.publishableKey}`,
      Accept: "application/json",
    },
  );
  if (fetched.kind === "unreachable") return failed("offline");
  if (!fetched.ok || !Array.isArray(fetched.json)) return failed("error");
  const entries = fetched.json.map(rowToEntry).filter((entry): entry is CatalogEntry => entry !== null);
  return { ok: true, reason: "ok", entries };
}
