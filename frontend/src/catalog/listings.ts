import { normaliseSha256 } from "./addresses";
import type { CatalogContext } from "./config";
import { getJson, isRecord, queryString, withoutTrailingSlash } from "./http";
import {
  type CatalogKind,
  type GalleryItem,
  isCatalogKind,
  type Listing,
  type ListingVersion,
  type ReaderAnswer,
  type ToolItem,
} from "./records";

export type ListingsAnswer = ReaderAnswer<"listings", Listing[]>;
export type ListingAnswer = ReaderAnswer<"listing", Listing | null>;

const JSON_ACCEPT = { Accept: "application/json" };

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v) => typeof v === "string" || typeof v === "number").map(String) : [];
const size = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : null;

function galleryItem(value: unknown): GalleryItem | null {
  if (!isRecord(value) || typeof value.src !== "string") return null;
  return { src: value.src, alt: text(value.alt), caption: text(value.caption) };
}

function listingVersion(value: unknown): ListingVersion | null {
  if (!isRecord(value) || typeof value.version !== "string") return null;
  return {
    version: value.version,
    channel: text(value.channel),
    releasedAt: text(value.releasedAt),
    note: text(value.note),
    downloadUrl: text(value.downloadUrl),
    releaseObjectKey: text(value.releaseObjectKey),
    contentSha256: normaliseSha256(value.contentSha256),
    sizeBytes: size(value.sizeBytes),
  };
}

const present = <T>(value: T | null): value is T => value !== null;

/** A listing with its defaults, or null when it lacks id, game, slug, name or a known kind. */
export function normaliseListing(value: unknown): Listing | null {
  if (!isRecord(value)) return null;
  const { id, gameId, slug, name, kind } = value;
  if (typeof id !== "string" || typeof gameId !== "string" || typeof slug !== "string" || typeof name !== "string")
    return null;
  if (!isCatalogKind(kind)) return null;
  return {
    ...value,
    id,
    gameId,
    slug,
    name,
    kind,
    version: text(value.version),
    summary: text(value.summary),
    descriptionMarkdown: text(value.descriptionMarkdown),
    tags: texts(value.tags),
    featuredTags: texts(value.featuredTags),
    loaders: texts(value.loaders),
    gameVersions: texts(value.gameVersions),
    dependencies: texts(value.dependencies),
    gallery: Array.isArray(value.gallery) ? value.gallery.map(galleryItem).filter(present) : [],
    versions: Array.isArray(value.versions) ? value.versions.map(listingVersion).filter(present) : [],
  };
}

/** A text field of a listing, or null when it is missing or blank. */
export function listingText(listing: Listing, field: string): string | null {
  const value = listing[field];
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

export function toToolItem(listing: Listing): ToolItem {
  return {
    id: listing.id,
    gameId: listing.gameId,
    slug: listing.slug,
    kind: "tool",
    name: listing.name,
    version: listing.version || null,
    summary: listing.summary || null,
    role: listingText(listing, "role"),
    homepage: listingText(listing, "homepage"),
    iconUrl: listingText(listing, "iconUrl"),
    downloadUrl: listingText(listing, "downloadUrl"),
    releaseObjectKey: listingText(listing, "releaseObjectKey"),
    contentSha256: normaliseSha256(listing.contentSha256),
    sizeBytes: size(listing.sizeBytes),
  };
}

function listingsOf(json: unknown): Listing[] {
  const list = isRecord(json) ? json.listings : undefined;
  return Array.isArray(list) ? list.map(normaliseListing).filter(present) : [];
}

/** Listings from the maker's API, else its published file; never throws. */
export async function readListings(
  { config, fetcher }: CatalogContext,
  gameId?: string,
  kind?: CatalogKind,
): Promise<ListingsAnswer> {
  const site = withoutTrailingSlash(config.makerOrigin);
  if (site === "") return { ok: false, reason: "unconfigured", listings: [] };
  const sources = [
    `${site}/api/discover/listings${queryString([
      ["gameId", gameId],
      ["kind", kind],
    ])}`,
    `${site}/discover-listings.json`,
  ];
  let onlyUnreachable = true;
  for (const url of sources) {
    const fetched = await getJson(fetcher, url, JSON_ACCEPT);
    if (fetched.kind === "unreachable") continue;
    onlyUnreachable = false;
    if (!fetched.ok) continue;
    const listings = listingsOf(fetched.json).filter(
      (listing) => (gameId === undefined || listing.gameId === gameId) && (kind === undefined || listing.kind === kind),
    );
    return { ok: true, reason: "ok", listings };
  }
  return { ok: false, reason: onlyUnreachable ? "offline" : "error", listings: [] };
}

/** One listing by game and slug, falling back to the Tools & Libs listings; never throws. */
export async function readListingBySlug(context: CatalogContext, gameId: string, slug: string): Promise<ListingAnswer> {
  const site = withoutTrailingSlash(context.config.makerOrigin);
  if (gameId === "" || slug === "" || site === "") return { ok: false, reason: "unconfigured", listing: null };
  const url = `${site}/api/discover/listings/${encodeURIComponent(gameId)}/${encodeURIComponent(slug)}`;
  const fetched = await getJson(context.fetcher, url, JSON_ACCEPT);
  if (fetched.kind === "answer" && fetched.ok) {
    const listing = normaliseListing(isRecord(fetched.json) ? fetched.json.listing : undefined);
    return listing ? { ok: true, reason: "ok", listing } : { ok: false, reason: "error", listing: null };
  }
  if (fetched.kind === "answer" && fetched.status >= 500) return { ok: false, reason: "error", listing: null };
  const fallback = await readListings(context, gameId, "tool");
  if (!fallback.ok) return { ok: false, reason: fallback.reason, listing: null };
  const listing = fallback.listings.find((candidate) => candidate.gameId === gameId && candidate.slug === slug);
  return listing ? { ok: true, reason: "ok", listing } : { ok: false, reason: "not_found", listing: null };
}
