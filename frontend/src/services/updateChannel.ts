import { origins } from "./origins";
import { isNewerVersion } from "./version";

export interface RemoteVersion {
  version: string;
  message: string;
  notes: string;
  downloadUrl: string;
  publishedAt: string;
  channel: string;
  releaseStage: string;
  minClientVersion: string;
}

export type UpdateCheck =
  | { status: "update-available" | "up-to-date"; localVersion: string; remote: RemoteVersion }
  | { status: "error"; localVersion: string; message: string };

const ENDPOINT = "/api/desktop/version";
const DISMISSED_PREFIX = "tallowbox.desktop.update-dismissed.";

type Answer = Record<string, unknown>;

const text = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);
const nonEmpty = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;

export function readRemoteVersion(answer: Answer, makerOrigin: string): RemoteVersion {
  const version = text(answer.version)?.trim() ?? "";
  if (version === "") throw new Error("Update channel did not return a version.");
  return {
    version,
    message: text(answer.message)?.trim() ?? "",
    notes: text(answer.notes)?.trim() ?? "",
    downloadUrl: nonEmpty(answer.downloadUrl) ?? `${makerOrigin}/download/`,
    publishedAt: text(answer.publishedAt) ?? "",
    channel: text(answer.channel) ?? "general",
    releaseStage: nonEmpty(answer.releaseStage) ?? "general",
    minClientVersion: nonEmpty(answer.minClientVersion) ?? version,
  };
}

async function readJson(response: Response): Promise<Answer> {
  try {
    const value: unknown = await response.json();
    return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Answer) : {};
  } catch {
    return {};
  }
}

/** Asks the maker's site for the published version. Never throws. */
export async function checkForUpdate(localVersion: string, makerOrigin: string = origins.maker): Promise<UpdateCheck> {
  try {
    const response = await fetch(makerOrigin + ENDPOINT, { headers: { Accept: "application/json" } });
    const answer = await readJson(response);
    if (!response.ok) throw new Error(text(answer.error) ?? `Update check failed (${response.status}).`);
    const remote = readRemoteVersion(answer, makerOrigin);
    return {
      status: isNewerVersion(remote.version, localVersion) ? "update-available" : "up-to-date",
      localVersion,
      remote,
    };
  } catch (failure) {
    return { status: "error", localVersion, message: failure instanceof Error ? failure.message : String(failure) };
  }
}

// The dismissal lasts until the application closes; storage failures count as not dismissed.

export function isUpdateDismissed(remoteVersion: string): boolean {
  try {
    return window.sessionStorage.getItem(DISMISSED_PREFIX + remoteVersion.trim()) === "1";
  } catch {
    return false;
  }
}

export function dismissUpdate(remoteVersion: string): void {
  try {
    window.sessionStorage.setItem(DISMISSED_PREFIX + remoteVersion.trim(), "1");
  } catch {
    // Nothing to do: the banner is hidden for this page anyway.
  }
}

export function updateBannerText(remote: RemoteVersion, localVersion: string): string {
  if (remote.message !== "") return remote.message;
  if (remote.notes !== "") return remote.notes;
  return `Version ${remote.version} is ready on ${remote.channel} (you have ${localVersion}). Download the Linux build to update. Play still works on this build.`;
}
