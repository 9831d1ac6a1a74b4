import type { KenshiSessionStatus } from "./records";
import type { Profile } from "../../state/schemas";

export const enablesReKenshi = (profile: Profile): boolean =>
  profile.runtimes.some((runtime) => runtime.runtimeId === "re-kenshi");

export const isKenshiProfileRunning = (status: KenshiSessionStatus | null, profileId: string): boolean =>
  status?.running === true && status.profileId === profileId;

const METHOD_TEXT = { steam: " via Steam", direct: " (direct exe)" } as const;

/** The Running sessions panel's line for a live Kenshi session. */
export const kenshiSessionLine = (status: KenshiSessionStatus): string =>
  `Kenshi session${status.method ? METHOD_TEXT[status.method] : ""}`;
