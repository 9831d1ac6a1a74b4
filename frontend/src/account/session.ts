import { timestampNow } from "../state/timestamp";

/** The saved account session, with the eight texts the native file holds. */
export interface AuthSession {
  accessToken: string;
  refreshToken: string;
  userId: string;
  username: string;
  usernameKey: string;
  email: string;
  avatarUrl: string;
  storedAt: string;
}

/** The fields a profile refresh may change; a change of any of them is saved. */
export const DISPLAY_FIELDS = ["username", "usernameKey", "userId", "email", "avatarUrl"] as const;

type Loose = Record<string, unknown>;

const isObject = (value: unknown): value is Loose =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const textOr = (value: unknown, fallback = ""): string => (typeof value === "string" ? value : fallback);
const trimmed = (value: unknown): string => textOr(value).trim();

function base64UrlDecode(part: string): string {
  const standard = part.replace(/-/g, "+").replace(/_/g, "/");
  const padded = standard + "=".repeat((4 - (standard.length % 4)) % 4);
  const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/** Display-only claims of an access token; the signature is never checked. */
export function tokenClaims(token: string): { sub: string; email: string } {
  const empty = { sub: "", email: "" };
  const payload = token.split(".")[1];
  if (!payload) return empty;
  try {
    const claims: unknown = JSON.parse(base64UrlDecode(payload));
    if (!isObject(claims)) return empty;
    return { sub: trimmed(claims.sub), email: trimmed(claims.email) };
  } catch {
    return empty;
  }
}

/** Any loaded or received value as a session, or null when it carries no usable access token. */
export function normaliseSession(value: unknown, now: () => string = timestampNow): AuthSession | null {
  if (!isObject(value) || typeof value.accessToken !== "string" || value.accessToken.trim() === "") return null;
  const username = trimmed(value.username);
  const key = trimmed(value.usernameKey);
  const storedAt = textOr(value.storedAt);
  const session: AuthSession = {
    accessToken: value.accessToken.trim(),
    refreshToken: textOr(value.refreshToken),
    userId: textOr(value.userId),
    username,
    usernameKey: (key !== "" ? key : username).toLowerCase(),
    email: textOr(value.email),
    avatarUrl: textOr(value.avatarUrl),
    storedAt: storedAt !== "" ? storedAt : now(),
  };
  if (session.userId !== "" && session.email !== "") return session;
  const claims = tokenClaims(session.accessToken);
  return {
    ...session,
    userId: session.userId !== "" ? session.userId : claims.sub,
    email: session.email !== "" ? session.email : claims.email,
  };
}

/** The maker's profile answer laid over a session: non-empty profile values win. */
export function applyProfile(session: AuthSession, answer: unknown): AuthSession {
  if (!isObject(answer)) return session;
  const nested = isObject(answer.profile) ? answer.profile : {};
  const first = (...values: unknown[]): string => values.map(trimmed).find((v) => v !== "") ?? "";
  const username = first(answer.username, nested.username);
  const key = first(nested.usernameKey, answer.usernameKey);
  const avatar = first(nested.avatarUrl, answer.avatarUrl);
  const nextUsername = username !== "" ? username : session.username;
  const nextKey =
    key !== "" ? key.toLowerCase() : nextUsername !== "" ? nextUsername.toLowerCase() : session.usernameKey;
  return {
    ...session,
    username: nextUsername,
    usernameKey: nextKey,
    userId: first(answer.userId) || session.userId,
    email: first(answer.email) || session.email,
    avatarUrl: avatar || session.avatarUrl,
  };
}

export function displayFieldsDiffer(a: AuthSession, b: AuthSession): boolean {
  return DISPLAY_FIELDS.some((field) => a[field] !== b[field]);
}
