import type { z } from "zod";
import type { launchOptionsSchema } from "../../bridge/valheimRecords";

export type LaunchOptions = z.infer<typeof launchOptionsSchema>;

export interface LaunchOptionsNoticeText {
  lead: string;
  line: string;
}

const WHERE = "Steam → Valheim → Properties → Launch options";

/** The notice a reading calls for: none when the line is there or Steam keeps no account here. */
export function launchOptionsNotice(reading: LaunchOptions | null): LaunchOptionsNoticeText | null {
  if (!reading) return null;
  if (reading.state === "missing") {
    return {
      lead: `BepInEx profiles load under Proton only with this line in ${WHERE}. Vanilla launches work without it.`,
      line: reading.requiredLine,
    };
  }
  if (reading.state === "unreadable") {
    return {
      lead: `Tallowbox could not read Valheim's launch options from Steam. BepInEx profiles need this line in ${WHERE}.`,
      line: reading.requiredLine,
    };
  }
  return null;
}
