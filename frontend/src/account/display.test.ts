import { describe, expect, it } from "vitest";
import { type AccountStatus, accessTokenOf, avatarSource, signInEndLine, triggerLabels } from "./display";
import type { AuthSession } from "./session";

const MAKER = "https://maker.example";
const session = (fields: Partial<AuthSession>): AuthSession => ({
  accessToken: "tok",
  refreshToken: "",
  userId: "",
  username: "",
  usernameKey: "",
  email: "",
  avatarUrl: "",
  storedAt: "",
  ...fields,
});
const signedIn = (fields: Partial<AuthSession>): AccountStatus => ({ kind: "signed-in", session: session(fields) });

describe("avatar rule", () => {
  it.each([
    ["https://cdn.example/a.png", "https://cdn.example/a.png"],
    ["  HTTPS://cdn.example/a.png ", "HTTPS://cdn.example/a.png"],
    ["/avatars/a.png", "https://maker.example/avatars/a.png"],
    ["//evil.example/a.png", null],
    ["http://cdn.example/a.png", null],
    ["data:image/png;base64,AAAA", null],
    ["javascript:alert(1)", null],
    ["", null],
  ])("%s gives %s", (avatarUrl, expected) => {
    expect(avatarSource(session({ avatarUrl }), MAKER)).toBe(expected);
  });
});

describe("trigger labels", () => {
  it.each<[string, AccountStatus, { label: string; line: string; menuName: string }]>([
    ["loading", { kind: "loading" }, { label: "Local", line: "On this device", menuName: "Local profile" }],
    ["signed out", { kind: "signed-out" }, { label: "Local", line: "On this device", menuName: "Local profile" }],
    [
      "signing in",
      { kind: "signing-in", loginUrl: "https://x" },
      { label: "Signing in", line: "Waiting on browser", menuName: "Local profile" },
    ],
    [
      "an error without a session",
      { kind: "error", message: "m", session: null },
      { label: "Local", line: "On this device", menuName: "Local profile" },
    ],
    [
      "a username with its key",
      signedIn({ username: "MixedCase", usernameKey: "mixedcase" }),
      { label: "MixedCase", line: "@mixedcase", menuName: "MixedCase" },
    ],
    [
      "only a key",
      signedIn({ usernameKey: "keyonly" }),
      { label: "@keyonly", line: "Signed in", menuName: "@keyonly" },
    ],
    ["neither name nor key", signedIn({}), { label: "Signed in", line: "Signed in", menuName: "Signed in" }],
  ])("%s", (_, status, expected) => {
    expect(triggerLabels(status)).toEqual(expected);
  });
});

describe("access token", () => {
  it.each<[AccountStatus, string | null]>([
    [signedIn({ accessToken: "a" }), "a"],
    [{ kind: "error", message: "m", session: session({ accessToken: "b" }) }, "b"],
    [{ kind: "error", message: "m", session: null }, null],
    [{ kind: "signing-in", loginUrl: "u" }, null],
    [{ kind: "signed-out" }, null],
  ])("%o offers %s", (status, expected) => {
    expect(accessTokenOf(status)).toBe(expected);
  });
});

describe("sign-in end line", () => {
  const waiting: AccountStatus = { kind: "signing-in", loginUrl: "u" };
  it.each<[string, AccountStatus, AccountStatus, string | null]>([
    ["a finished sign-in names the user", waiting, signedIn({ username: "Vik Ingr" }), "Signed in as Vik Ingr."],
    ["a key stands in for the name", waiting, signedIn({ usernameKey: "vik" }), "Signed in as @vik."],
    ["no name at all", waiting, signedIn({}), "Signed in."],
    [
      "a failure says why",
      waiting,
      { kind: "error", message: "Could not save.", session: null },
      "Sign-in did not finish. Could not save.",
    ],
    ["a cancel is the user's own step", waiting, { kind: "loading" }, null],
    ["a saved session read at start", { kind: "loading" }, signedIn({ username: "Vik" }), null],
    ["a sign-out", signedIn({ username: "Vik" }), { kind: "signed-out" }, null],
  ])("%s", (_, previous, next, expected) => {
    expect(signInEndLine(previous, next)).toBe(expected);
  });
});
