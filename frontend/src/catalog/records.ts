export type CatalogKind = "mod" | "pack" | "tool";
export const CATALOG_KINDS: readonly CatalogKind[] = ["mod", "pack", "tool"];
export const isCatalogKind = (value: unknown): value is CatalogKind => CATALOG_KINDS.includes(value as CatalogKind);

export type Reason = "ok" | "unconfigured" | "offline" | "error" | "not_found";

/** One published release of the hosted database. */
export interface CatalogEntry {
  id: string;
  gameId: string;
  kind: CatalogKind;
  name: string;
  version: string;
  summary: string;
  releaseObjectKey: string;
  contentSha256: string | null;
}

export interface GalleryItem {
  src: string;
  alt: string;
  caption: string;
}

export interface ListingVersion {
  version: string;
  channel: string;
  releasedAt: string;
  note: string;
  downloadUrl: string;
  releaseObjectKey: string;
  contentSha256: string | null;
  sizeBytes: number | null;
}

/** A listing of the maker's API; fields beyond these stay as they came. */
export interface Listing {
  [field: string]: unknown;
  id: string;
  gameId: string;
  slug: string;
  name: string;
  kind: CatalogKind;
  version: string;
  summary: string;
  descriptionMarkdown: string;
  tags: string[];
  featuredTags: string[];
  loaders: string[];
  gameVersions: string[];
  dependencies: string[];
  gallery: GalleryItem[];
  versions: ListingVersion[];
}

/** A mod or pack page of the maker's API. */
export interface Project {
  id: string;
  slug: string;
  name: string;
  summary: string;
  shortSummary?: string;
  gameId: string;
  kind: CatalogKind;
  iconUrl: string | null;
  coverUrl: string | null;
  listingImageUrl: string | null;
  href: string;
  version: string;
}

/** What the browser shows for a mod or pack. */
export interface BrowseItem extends CatalogEntry {
  iconUrl: string | null;
  projectId?: string;
}

/** A Tools & Libs listing as a tile. */
export interface ToolItem {
  id: string;
  gameId: string;
  slug: string;
  kind: "tool";
  name: string;
  version: string | null;
  summary: string | null;
  role: string | null;
  homepage: string | null;
  iconUrl: string | null;
  downloadUrl: string | null;
  releaseObjectKey: string | null;
  contentSha256: string | null;
  sizeBytes: number | null;
}

export type ReaderAnswer<K extends string, T> = { ok: boolean; reason: Reason } & { [key in K]: T };
