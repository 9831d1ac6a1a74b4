import { z } from "zod/mini";
import { releaseFileAddress } from "../../../catalog/addresses";
import type { CatalogEntry } from "../../../catalog/records";

// The RE_Kenshi release catalog as the native side answers it, and the one the page builds from
// the maker's hosted catalog entries.

const assetSchema = z.looseObject({
  name: z.string(),
  downloadUrl: z.string(),
  size: z.number(),
  sha256: z.string(),
});

const releaseSchema = z.looseObject({
  version: z.string(),
  tagName: z.string(),
  publishedAt: z.string(),
  pageUrl: z.string(),
  prerelease: z.boolean(),
  supportedGameVersions: z.array(z.string()),
  asset: assetSchema,
  cacheState: z.catch(z.enum(["available", "not-cached"]), "not-cached"),
  cachedAt: z.nullish(z.string()),
});

export const runtimeCatalogSchema = z.looseObject({
  schemaVersion: z.number(),
  source: z.string(),
  refreshedAt: z.string(),
  releases: z.array(releaseSchema),
});

export type RuntimeRelease = z.infer<typeof releaseSchema>;
export type RuntimeCatalog = z.infer<typeof runtimeCatalogSchema>;

export function parseRuntimeCatalog(value: unknown): RuntimeCatalog | null {
  const parsed = runtimeCatalogSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

export const HOSTED_CATALOG_SOURCE = "tallowbox:catalog:re-kenshi";
const RE_KENSHI_NAMES = ["re_kenshi", "re-kenshi", "rekenshi"];
const SUPPORTED_GAME_VERSIONS = ["1.0.65", "1.0.68"];
/** The hosted catalog carries no size; every built release announces 8 MiB. */
export const HOSTED_PACKAGE_SIZE = 8 * 1024 * 1024;
export const LISTED_RELEASES = 6;

/** Digit runs compare as numbers, everything else as text; 0.3.10 sorts above 0.3.5. */
export function compareVersions(a: string, b: string): number {
  const runs = (text: string) => text.match(/\d+|\D+/g) ?? [];
  const left = runs(a);
  const right = runs(b);
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const x = left[i];
    const y = right[i];
    if (x === undefined || y === undefined) return x === undefined ? -1 : 1;
    const numeric = /^\d/.test(x) && /^\d/.test(y);
    const order = numeric ? Number(x) - Number(y) : x < y ? -1 : x > y ? 1 : 0;
    if (order !== 0) return Math.sign(order);
  }
  return 0;
}

export const sortNewestFirst = (releases: RuntimeRelease[]): RuntimeRelease[] =>
  [...releases].sort((a, b) => compareVersions(b.version, a.version));

export interface HostedCatalogPlaces {
  storageBase: string;
  makerOrigin: string;
  now: string;
}

function releaseOfEntry(
  entry: CatalogEntry,
  { storageBase, makerOrigin, now }: HostedCatalogPlaces,
): RuntimeRelease | null {
  const version = entry.version.trim().replace(/^v/i, "");
  const downloadUrl = releaseFileAddress(storageBase, entry.releaseObjectKey);
  if (version === "" || entry.contentSha256 === null || downloadUrl === null) return null;
  return {
    version,
    tagName: `v${version}`,
    publishedAt: now,
    pageUrl: `${makerOrigin.replace(/\/+$/, "")}/project/re-kenshi/`,
    prerelease: false,
    supportedGameVersions: [...SUPPORTED_GAME_VERSIONS],
    asset: { name: `RE_Kenshi_v${version}.zip`, downloadUrl, size: HOSTED_PACKAGE_SIZE, sha256: entry.contentSha256 },
    cacheState: "not-cached",
  };
}

/** The catalog of the RE_Kenshi tools the maker's catalog approves, or null when it has none. */
export function buildHostedCatalog(
  entries: readonly CatalogEntry[],
  places: HostedCatalogPlaces,
): RuntimeCatalog | null {
  const releases = entries
    .filter(
      (entry) =>
        entry.gameId === "kenshi" && entry.kind === "tool" && RE_KENSHI_NAMES.includes(entry.name.trim().toLowerCase()),
    )
    .map((entry) => releaseOfEntry(entry, places))
    .filter((release): release is RuntimeRelease => release !== null);
  if (releases.length === 0) return null;
  return {
    schemaVersion: 1,
    source: HOSTED_CATALOG_SOURCE,
    refreshedAt: places.now,
    releases: sortNewestFirst(releases),
  };
}

/** The rows the page lists: stable releases only, in catalog order, at most six. */
export const listedReleases = (catalog: RuntimeCatalog | null): RuntimeRelease[] =>
  (catalog?.releases ?? []).filter((release) => !release.prerelease).slice(0, LISTED_RELEASES);

export const findRelease = (catalog: RuntimeCatalog | null, version: string): RuntimeRelease | undefined =>
  catalog?.releases.find((release) => release.version === version);

/**
 * The page's own copy with the cache states the native catalog reports, for the releases whose
 * package is the very one the native side holds (same version and digest).
 */
export function withNativeCacheStates(own: RuntimeCatalog, native: RuntimeCatalog | null): RuntimeCatalog {
  const releases = own.releases.map((release) => {
    const match = findRelease(native, release.version);
    const same = match !== undefined && match.asset.sha256.toLowerCase() === release.asset.sha256.toLowerCase();
    if (!same || match.cacheState !== "available")
      return { ...release, cacheState: "not-cached" as const, cachedAt: null };
    return { ...release, cacheState: "available" as const, cachedAt: match.cachedAt ?? null };
  });
  return { ...own, releases };
}

/** Below 1 MiB the KiB rounded up; from there the MiB with one decimal. */
export function sizeText(bytes: number): string {
  if (bytes < 1024 * 1024) return `${Math.ceil(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

export const matchesGameVersion = (release: RuntimeRelease, installationVersion: string | null | undefined): boolean =>
  installationVersion != null &&
  release.supportedGameVersions.some((supported) => supported !== "" && installationVersion.includes(supported));

/** The small line under a release row. */
export function releaseLine(
  release: RuntimeRelease,
  first: boolean,
  installationVersion: string | null | undefined,
): string {
  const state =
    release.cacheState === "available"
      ? "Verified and ready locally"
      : `${sizeText(release.asset.size)} official package`;
  const matches = matchesGameVersion(release, installationVersion) ? " · Matches this Kenshi version" : "";
  return `${first ? "Latest stable · " : ""}${state}${matches}`;
}

/** The game folder as the installer, a Windows program under Proton, offers it: the machine's root is drive Z:. */
export const installerFolder = (path: string): string => `Z:${path.replaceAll("/", "\\")}`;

export type ReleaseAction = "Switch version" | "Install" | "Download";

export function releaseAction(release: RuntimeRelease, reKenshiDetected: boolean): ReleaseAction {
  if (release.cacheState !== "available") return "Download";
  return reKenshiDetected ? "Switch version" : "Install";
}
