import type { AuthSession } from "./session";

/** What the account menu shows for one status. */
export type AccountStatus =
  | { kind: "loading" }
  | { kind: "signed-out" }
  | { kind: "signed-in"; session: AuthSession }
  | { kind: "signing-in"; loginUrl: string }
  | { kind: "error"; message: string; session: AuthSession | null };

export function handle(session: AuthSession): string {
  const key = session.usernameKey !== "" ? session.usernameKey : session.username.trim().toLowerCase();
  return key === "" ? "" : `@${key}`;
}

export function displayName(session: AuthSession): string {
  const name = session.username.trim();
  return name !== "" ? name : handle(session);
}

export function secondaryLine(session: AuthSession): string {
  const shownHandle = handle(session);
  if (session.username.trim() !== "" && shownHandle !== "") return shownHandle;
  return shownHandle !== "" ? "Signed in" : "";
}

/** The picture to load: https addresses, or a path on the maker's site; anything else draws the symbol. */
export function avatarSource(session: AuthSession | null, makerOrigin: string): string | null {
  const address = session?.avatarUrl.trim() ?? "";
  if (/^https:\/\//i.test(address)) return address;
  if (address.startsWith("/") && !address.startsWith("//")) return makerOrigin.replace(/\/$/, "") + address;
  return null;
}

/** The session shown in the menu: only a signed-in status shows one. */
export function shownSession(status: AccountStatus): AuthSession | null {
  return status.kind === "signed-in" ? status.session : null;
}

/** The token the page may send: signed in, or an error that kept its session. */
export function accessTokenOf(status: AccountStatus): string | null {
  if (status.kind === "signed-in") return status.session.accessToken;
  if (status.kind === "error" && status.session) return status.session.accessToken;
  return null;
}

export interface TriggerLabels {
  label: string;
  line: string;
  menuName: string;
}

export function triggerLabels(status: AccountStatus): TriggerLabels {
  const session = shownSession(status);
  if (session) {
    const name = displayName(session);
    return {
      label: name !== "" ? name : "Signed in",
      line: secondaryLine(session) || "Signed in",
      menuName: name || handle(session) || "Signed in",
    };
  }
  if (status.kind === "signing-in")
    return { label: "Signing in", line: "Waiting on browser", menuName: "Local profile" };
  return { label: "Local", line: "On this device", menuName: "Local profile" };
}

/** What the live region says when a sign-in the user started finishes, either way; null for any other change. */
export function signInEndLine(previous: AccountStatus, next: AccountStatus): string | null {
  if (previous.kind !== "signing-in") return null;
  if (next.kind === "signed-in") {
    const name = displayName(next.session);
    return name !== "" ? `Signed in as ${name}.` : "Signed in.";
  }
  if (next.kind === "error") return `Sign-in did not finish. ${next.message}`;
  return null;
}
