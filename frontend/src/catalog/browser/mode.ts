import type { ProfilePlugin } from "../installed";

/** What the browser's primary action does: link to the file, or add it to a Valheim profile. */
export type BrowserMode =
  | { action: "download" }
  | {
      action: "add";
      profileId: string | null;
      plugins: ProfilePlugin[];
      hasBepinex: boolean;
      onInstalled?: () => void;
    };

export const DOWNLOAD_MODE: BrowserMode = { action: "download" };
