import type { CommandResult } from "../../bridge/errors";

/** A catalog file as the profile's game installs it. */
export interface CatalogFile {
  downloadUrl: string;
  contentSha256: string | null;
  sizeBytes: number | null;
  packageSlug: string | null;
}

/** What an add answered, as the browser's note says it. */
export interface CatalogAdd {
  alreadyInstalled: boolean;
  /** The runtime's name when the file was the game's runtime, which the profile now has ready. */
  runtime: string | null;
  /** The folders the add made; none names the item itself. */
  folders: string[];
}

/** What the browser's primary action does: link to the file, or add it to a profile through its game. */
export type BrowserMode =
  | { action: "download" }
  | {
      action: "add";
      profileId: string | null;
      /** Whether a listing already looks installed in the profile. */
      installed(name: string, slug: string): boolean;
      /** Installs the file into the profile. */
      install(file: CatalogFile): Promise<CommandResult<CatalogAdd>>;
      onInstalled?: () => void;
    };

export const DOWNLOAD_MODE: BrowserMode = { action: "download" };
