import type { CommandResult } from "../../bridge/errors";
import type { ProfilePlugin } from "../installed";

/** A catalog file as the profile's game installs it. */
export interface CatalogFile {
  downloadUrl: string;
  contentSha256: string | null;
  sizeBytes: number | null;
  packageSlug: string | null;
}

/** What the browser's primary action does: link to the file, or add it to a profile through its game. */
export type BrowserMode =
  | { action: "download" }
  | {
      action: "add";
      profileId: string | null;
      plugins: ProfilePlugin[];
      hasBepinex: boolean;
      /** Installs the file into the profile; the answer names what was added. */
      install(file: CatalogFile): Promise<CommandResult<unknown>>;
      onInstalled?: () => void;
    };

export const DOWNLOAD_MODE: BrowserMode = { action: "download" };
