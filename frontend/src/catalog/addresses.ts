import { isOutboundAddress } from "../bridge/linkRule";

// Addresses that come from catalog data are checked where they are used: a link, a picture or a
// download never points anywhere but a secure web address (or, for pictures, the app's own assets).

/** A safe storage object key: relative, no backslash, no "..", no empty, "." or ".." parts. */
export function isSafeObjectKey(key: unknown): key is string {
  if (typeof key !== "string" || key === "" || key.startsWith("/") || key.includes("\\") || key.includes(".."))
    return false;
  return key.split("/").every((part) => part !== "" && part !== "." && part !== "..");
}

/** The public address of a release file, or null for an unsafe key or a base that is not https. */
export function releaseFileAddress(base: string, key: unknown): string | null {
  if (!isSafeObjectKey(key) || !/^https:\/\//i.test(base)) return null;
  return `${base.replace(/\/$/, "")}/${key.split("/").map(encodeURIComponent).join("/")}`;
}

/** A content digest as 64 lower-case hex digits, or null. */
export function normaliseSha256(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const digest = value.trim().toLowerCase();
  return /^[0-9a-f]{64}$/.test(digest) ? digest : null;
}

/** A secure web address in its normalised form, or null. */
export function httpsAddress(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const text = value.trim();
  if (!/^https:\/\//i.test(text) || !isOutboundAddress(text)) return null;
  try {
    const url = new URL(text);
    return url.protocol === "https:" && url.hostname !== "" ? url.href : null;
  } catch {
    return null;
  }
}

/** A picture source: https, an app asset path without "..", or an address on the maker's own site. */
export function imageSource(value: unknown, makerOrigin: string): string | null {
  if (typeof value !== "string") return null;
  const text = value.trim();
  if (text.startsWith("/assets/") && !text.includes("..") && !/\s/.test(text)) return text;
  const maker = makerOrigin.replace(/\/$/, "");
  if (maker !== "" && text.startsWith(`${maker}/`) && !text.includes("..")) return text;
  return httpsAddress(text);
}
