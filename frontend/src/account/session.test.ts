import { describe, expect, it } from "vitest";
import { applyProfile, type AuthSession, displayFieldsDiffer, normaliseSession, tokenClaims } from "./session";

const NOW = () => "2026-01-02T03:04:05.678Z";
const utf8 = (text: string) => String.fromCharCode(...new TextEncoder().encode(text));
const b64url = (value: unknown) =>
  btoa(utf8(JSON.stringify(value)))
    .replace(/\+/g, "-")
    .replace(/\//g, "_")
    .replace(/=+$/, "");
const jwt = (claims: unknown) => `${b64url({ alg: "none" })}.${b64url(claims)}.sig`;

const base: AuthSession = {
  accessToken: "tok",
  refreshToken: "",
  userId: "",
  username: "",
  usernameKey: "",
  email: "",
  avatarUrl: "",
  storedAt: "2026-01-01T00:00:00+00:00",
};

describe("normaliseSession", () => {
  it.each([
    ["not an object", "text", null],
    ["an array", ["tok", ""], null],
    ["a token that is not a text", { accessToken: 5 }, null],
    ["a blank token", { accessToken: " \t\n" }, null],
  ])("gives no session for %s", (_, value, expected) => {
    expect(normaliseSession(value, NOW)).toBe(expected);
  });

  it.each<[string, Record<string, unknown>, Partial<AuthSession>]>([
    ["trims the token and fills defaults", { accessToken: "  tok  " }, { accessToken: "tok", storedAt: NOW() }],
    [
      "keeps a stored time",
      { accessToken: "tok", storedAt: "2026-01-01T00:00:00+00:00" },
      { storedAt: "2026-01-01T00:00:00+00:00" },
    ],
    [
      "derives the key from a mixed-case username",
      { accessToken: "tok", username: "  MixedCase " },
      { username: "MixedCase", usernameKey: "mixedcase" },
    ],
    ["lowers a given key", { accessToken: "tok", username: "A", usernameKey: " KeyOne " }, { usernameKey: "keyone" }],
    [
      "drops non-text fields",
      { accessToken: "tok", refreshToken: 3, email: null, avatarUrl: {} },
      { refreshToken: "", email: "", avatarUrl: "" },
    ],
  ])("%s", (_, value, expected) => {
    expect(normaliseSession(value, NOW)).toMatchObject(expected);
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    ["fills both from the claims", { accessToken: jwt({ sub: "  user-1 ", email: "a@b.c" }) }, "user-1", "a@b.c"],
    [
      "keeps the session's own user id",
      { accessToken: jwt({ sub: "claim", email: "a@b.c" }), userId: "own" },
      "own",
      "a@b.c",
    ],
    [
      "keeps the session's own email",
      { accessToken: jwt({ sub: "claim", email: "claim@x.y" }), email: "own@x.y" },
      "claim",
      "own@x.y",
    ],
    ["ignores claims that are not texts", { accessToken: jwt({ sub: 7, email: ["x"] }) }, "", ""],
    ["ignores a token without a payload", { accessToken: "only-one-part" }, "", ""],
    ["ignores a payload that is not JSON", { accessToken: "a.bm90IGpzb24.c" }, "", ""],
  ])("%s", (_, value, userId, email) => {
    const session = normaliseSession(value, NOW);
    expect(session?.userId).toBe(userId);
    expect(session?.email).toBe(email);
  });

  it("reads claims written with the URL alphabet and without padding", () => {
    expect(tokenClaims(jwt({ sub: "ü>?~", email: "" })).sub).toBe("ü>?~");
  });
});

describe("applyProfile", () => {
  const session = { ...base, username: "Old", usernameKey: "old", userId: "u0", email: "e0", avatarUrl: "a0" };
  it.each<[string, unknown, Partial<AuthSession>]>([
    [
      "takes the top-level username before the nested one",
      { username: " Top ", profile: { username: "Nested" } },
      { username: "Top", usernameKey: "top" },
    ],
    [
      "falls back to the nested username",
      { profile: { username: "Nested" } },
      { username: "Nested", usernameKey: "nested" },
    ],
    [
      "takes the nested key and avatar first",
      { usernameKey: "top", avatarUrl: "t", profile: { usernameKey: " NESTED ", avatarUrl: " n " } },
      { usernameKey: "nested", avatarUrl: "n" },
    ],
    ["replaces ids and email only when given", { userId: "u1", email: "" }, { userId: "u1", email: "e0" }],
    [
      "keeps everything for an empty answer",
      {},
      { username: "Old", usernameKey: "old", userId: "u0", email: "e0", avatarUrl: "a0" },
    ],
  ])("%s", (_, answer, expected) => {
    expect(applyProfile(session, answer)).toMatchObject(expected);
  });

  it("tells a display change from an unchanged session", () => {
    expect(displayFieldsDiffer(session, applyProfile(session, {}))).toBe(false);
    expect(displayFieldsDiffer(session, applyProfile(session, { avatarUrl: "new" }))).toBe(true);
    expect(displayFieldsDiffer(session, { ...session, storedAt: "later", refreshToken: "r" })).toBe(false);
  });
});
