import type { KenshiSessionStatus } from "./records";
import type { Profile } from "../../state/schemas";

export const enablesReKenshi = (profile: Profile): boolean =>
  profile.runtimes.some((runtime) => runtime.runtimeId === "re-kenshi");

export const isKenshiProfileRunning = (status: KenshiSessionStatus | null, profileId: string): boolean =>
  status?.running === true && status.profileId === profileId;

/** A Play waits for the game, whichever window started it: no other Play may switch the game folder meanwhile. */
export const isKenshiLaunchUnderWay = (status: KenshiSessionStatus | null): boolean => status?.launching === true;

const METHOD_TEXT = { steam: " via Steam", direct: " (direct exe)" } as const;

/** The Running sessions panel's line for a live Kenshi session, or for one whose game is starting. */
export const kenshiSessionLine = (status: KenshiSessionStatus): string => {
  const method = status.method ? METHOD_TEXT[status.method] : "";
  return status.launching ? `Kenshi starting${method}…` : `Kenshi session${method}`;
};
