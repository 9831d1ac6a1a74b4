import type { CatalogContext } from "./config";
import { getJson, isRecord, queryString, withoutTrailingSlash } from "./http";
import type { CatalogKind, Project, ReaderAnswer } from "./records";

export type ProjectsAnswer = ReaderAnswer<"projects", Project[]>;

const PROJECT_KINDS: readonly CatalogKind[] = ["pack", "tool", "mod"];

/** An address on or from the maker's site: absolute http(s) stays, "/..." gets the origin, else none. */
export function resolveMakerAddress(makerOrigin: string, value: unknown): string | null {
  if (typeof value !== "string") return null;
  const text = value.trim();
  if (/^https?:\/\//i.test(text)) return text;
  if (text.startsWith("/")) return withoutTrailingSlash(makerOrigin) + text;
  return null;
}

/** A project of the answer, or null without a known kind, a text id and name and a game. */
export function normaliseProject(makerOrigin: string, value: unknown): Project | null {
  if (!isRecord(value)) return null;
  const { id, name, kind, gameId } = value;
  if (!PROJECT_KINDS.includes(kind as CatalogKind) || typeof id !== "string" || typeof name !== "string") return null;
  if (typeof gameId !== "string" || gameId === "") return null;
  const resolve = (field: unknown) => resolveMakerAddress(makerOrigin, field);
  const listingImageUrl = resolve(value.listingImageUrl);
  const coverUrl = resolve(value.coverUrl);
  const project: Project = {
    id,
    slug: typeof value.slug === "string" ? value.slug : "",
    name,
    summary: typeof value.summary === "string" ? value.summary : "",
    gameId,
    kind: kind as CatalogKind,
    iconUrl: listingImageUrl ?? resolve(value.iconUrl) ?? coverUrl,
    coverUrl,
    listingImageUrl,
    href:
      resolve(value.href) ??
      (typeof value.href === "string"
        ? value.href
        : `${withoutTrailingSlash(makerOrigin)}/project/?id=${encodeURIComponent(id)}`),
    version: typeof value.version === "string" ? value.version : "",
  };
  if (typeof value.shortSummary === "string") project.shortSummary = value.shortSummary;
  return project;
}

/** Mod and pack pages from the maker's API; never throws. */
export async function readProjects(
  { config, fetcher }: CatalogContext,
  gameId?: string,
  kind?: CatalogKind,
): Promise<ProjectsAnswer> {
  const site = withoutTrailingSlash(config.makerOrigin);
  if (site === "") return { ok: false, reason: "unconfigured", projects: [] };
  const fetched = await getJson(
    fetcher,
    `${site}/api/discover/projects${queryString([
      ["gameId", gameId],
      ["kind", kind],
    ])}`,
    {
      Accept: "application/json",
    },
  );
  if (fetched.kind === "unreachable") return { ok: false, reason: "offline", projects: [] };
  if (!fetched.ok || fetched.json === undefined) return { ok: false, reason: "error", projects: [] };
  const list = isRecord(fetched.json) ? fetched.json.projects : undefined;
  const projects = Array.isArray(list)
    ? list.map((item) => normaliseProject(config.makerOrigin, item)).filter((p): p is Project => p !== null)
    : [];
  return { ok: true, reason: "ok", projects };
}
