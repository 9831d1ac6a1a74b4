import { httpsAddress, releaseFileAddress } from "../addresses";
import type { BrowseItem, Listing, ListingVersion, ToolItem } from "../records";

/** Where a tile's file lives: a mod or pack's release file, a tool's download address or release file. */
export function tileFileAddress(item: BrowseItem | ToolItem, storageBase: string): string | null {
  if (item.kind === "tool" && "slug" in item)
    return httpsAddress(item.downloadUrl) ?? releaseFileAddress(storageBase, item.releaseObjectKey);
  return releaseFileAddress(storageBase, item.releaseObjectKey);
}

export interface PrimaryFile {
  address: string | null;
  version: ListingVersion | null;
}

/** The listing page's primary file: the first version with a file, else the listing's own. */
export function listingPrimaryFile(listing: Listing, storageBase: string): PrimaryFile {
  const version = listing.versions.find((v) => v.downloadUrl !== "" || v.releaseObjectKey !== "") ?? null;
  const address =
    (version && (httpsAddress(version.downloadUrl) ?? releaseFileAddress(storageBase, version.releaseObjectKey))) ??
    httpsAddress(listing.downloadUrl) ??
    releaseFileAddress(storageBase, listing.releaseObjectKey);
  return { address, version };
}

export function versionFileAddress(version: ListingVersion, storageBase: string): string | null {
  return httpsAddress(version.downloadUrl) ?? releaseFileAddress(storageBase, version.releaseObjectKey);
}
