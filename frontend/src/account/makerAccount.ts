import { type AuthSession, applyProfile, normaliseSession } from "./session";

/** The maker's login page for a desktop sign-in; the keys and their order are fixed. */
export function loginPageAddress(makerOrigin: string, callbackUrl: string, state: string): string {
  const query = new URLSearchParams([
    ["desktop", "1"],
    ["desktop_return", callbackUrl],
    ["desktop_state", state],
  ]);
  return `${makerOrigin.replace(/\/$/, "")}/login/?${query.toString()}`;
}

async function readAnswer(response: Response): Promise<Record<string, unknown>> {
  try {
    const value: unknown = await response.json();
    return typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

/** The user's profile from the maker's API; throws the answer's error or the status. */
export async function fetchProfile(
  makerOrigin: string,
  accessToken: string,
  fetcher: typeof fetch = fetch,
): Promise<Record<string, unknown>> {
  const response = await fetcher(`${makerOrigin.replace(/\/$/, "")}/api/profile/me`, {
    headers: { Accept: "application/json", Authorization: `Bearer ${accessToken}` },
  });
  const answer = await readAnswer(response);
  if (!response.ok)
    throw new Error(typeof answer.error === "string" ? answer.error : `Could not load profile (${response.status}).`);
  return answer;
}

/** Normalised and refreshed from the profile; a failed refresh keeps the normalised session. */
export async function completeSession(
  value: unknown,
  makerOrigin: string,
  fetcher: typeof fetch = fetch,
): Promise<AuthSession | null> {
  const session = normaliseSession(value);
  if (!session) return null;
  try {
    return applyProfile(session, await fetchProfile(makerOrigin, session.accessToken, fetcher));
  } catch {
    return session;
  }
}
