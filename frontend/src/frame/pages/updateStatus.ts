import type { UpdateCheck } from "../../services/updateChannel";

/** The settings page's line about the last update check. */
export function updateStatusLine(check: UpdateCheck): string {
  if (check.status === "error") return check.message;
  const { remote } = check;
  if (check.status === "up-to-date") return `You are on the current build (${remote.version}).`;
  const note = remote.message !== "" ? remote.message : remote.notes;
  return `Version ${remote.version} is available.${note !== "" ? ` ${note}` : ""} Use Download update on the banner, or open the Download App page, when you are ready.`;
}
