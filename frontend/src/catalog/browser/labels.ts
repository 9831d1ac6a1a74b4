import type { CatalogKind, Reason } from "../records";
import type { CatalogAdd } from "./mode";
import { plural } from "../../ui/plural";

export const KIND_SINGULAR: Record<CatalogKind, string> = { mod: "Mod", pack: "Pack", tool: "Tool / Lib" };
export const KIND_PLURAL: Record<CatalogKind, string> = { mod: "Mods", pack: "Packs", tool: "Tools & Libs" };

export const NOT_CONFIGURED = "The public download address is not configured yet.";
export const NO_WRITE_UP = "No write-up is published for this listing yet.";
export const NO_VERSIONS = "No versions are published in the catalog yet.";

interface Notice {
  title: string;
  text: string;
}

type FailureReason = Exclude<Reason, "ok" | "not_found">;

const TOOL_FAILURES: Record<FailureReason, Notice> = {
  unconfigured: {
    title: "Browse is not set up yet",
    text: "Tools & Libs will appear when this install can reach the catalog.",
  },
  offline: {
    title: "Browse is offline",
    text: "Could not reach tallowbox listings right now. Retry from Discover when you are back online.",
  },
  error: { title: "Could not load listings", text: "Nothing is shown until Tools & Libs load from the catalog." },
};

const RELEASE_FAILURES: Record<FailureReason, Notice> = {
  unconfigured: {
    title: "Browse is not set up yet",
    text: "Local mods still work. Discover listings will appear when this install is connected.",
  },
  offline: { title: "Browse is offline", text: "Could not reach tallowbox listings right now. Local mods still work." },
  error: { title: "Could not load listings", text: "Nothing is shown until listings load successfully." },
};

/** The empty state for a failed load, or null when the reason is not a failure. */
export function failureNotice(reason: Reason, tools: boolean): Notice | null {
  if (reason === "ok") return null;
  const table = tools ? TOOL_FAILURES : RELEASE_FAILURES;
  return table[reason === "not_found" ? "error" : reason];
}

export function emptyNotice(tools: boolean, search: string): Notice {
  if (!tools) return { title: "No listings found", text: "Nothing published matches this search." };
  return {
    title: "No listings found",
    text:
      search.trim() !== ""
        ? "Nothing in Tools & Libs matches this search."
        : "No Tools & Libs are listed in the catalog for this game yet.",
  };
}

/** What the live region says of the tiles shown, once a search or filter settles. */
export function resultsLine(count: number, search: string): string {
  if (count === 0) return "No listings found.";
  const listings = plural(count, "listing");
  return search.trim() === "" ? `${listings} shown.` : `${listings} ${count === 1 ? "matches" : "match"} this search.`;
}

/** A tile's Open project button: its visible words first, then the project it opens. */
export const openProjectLabel = (name: string): string => `Open project: ${name}`;

export function listingFailureMessage(reason: Reason): string {
  if (reason === "offline") return "Could not reach tallowbox listings right now.";
  if (reason === "not_found") return "That listing is not in the live catalog.";
  if (reason === "unconfigured") return "Discover listings are not connected in this install.";
  return "Could not load this listing from the catalog.";
}

const ENVIRONMENTS: Record<string, string> = {
  "client-server": "Client and server",
  client: "Client",
  server: "Server",
};

export function environmentLabel(value: unknown): string {
  return (typeof value === "string" && ENVIRONMENTS[value]) || "Not specified";
}

/** A release date in the user's locale; a value that is not a date stays as written. */
export function releaseDate(value: string, locale?: string): string {
  const time = Date.parse(value);
  if (value.trim() === "" || Number.isNaN(time)) return value;
  return new Date(time).toLocaleDateString(locale, { year: "numeric", month: "short", day: "numeric" });
}

/** Two letters for a listing without an icon. */
export function initials(name: string): string {
  return name.trim().slice(0, 2).toUpperCase();
}

/** The note after an add: "Already installed…", the runtime text (not on release pages), or the folders added. */
export function addedNote(added: CatalogAdd, itemName: string, runtimeText: boolean): string {
  if (added.alreadyInstalled) return "Already installed in this profile.";
  if (runtimeText && added.runtime !== null) return `${added.runtime} is ready on this profile.`;
  return `Added ${added.folders.length > 0 ? added.folders.join(", ") : itemName}.`;
}

export const UNVERIFIED_NOTE =
  "No checksum is published for this package, so it cannot be verified. Select Add unverified to install it anyway.";

/** A package without a published checksum says so before and after it is installed. */
export const isUnverified = (digest: string | null): boolean => (digest ?? "").trim() === "";

/** What a press of Add does: an unverified package first asks, and installs on the second press. */
export const addStep = (digest: string | null, confirmed: boolean): "confirm" | "install" =>
  isUnverified(digest) && !confirmed ? "confirm" : "install";

export const addLabel = (busy: boolean, confirming: boolean): string =>
  busy ? "Adding…" : confirming ? "Add unverified" : "Add";

export const withUnverified = (note: string, digest: string | null): string =>
  isUnverified(digest) ? `${note} Installed unverified: no checksum was published.` : note;

/** The catalog name of a tool compared with a listing slug: lower case, spaces and hyphens as "_". */
export const slugForm = (text: string) =>
  text
    .trim()
    .toLowerCase()
    .replace(/[\s-]+/g, "_");
