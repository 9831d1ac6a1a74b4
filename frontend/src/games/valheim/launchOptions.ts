import { z } from "zod/mini";

/**
 * Valheim's Steam launch options as the native side read them (never written). Under Proton,
 * Doorstop's winhttp.dll loads only when Wine is told to prefer it, which the options must say.
 */
export const launchOptionsSchema = z.object({
  state: z.enum(["set", "missing", "unreadable", "not-found"]),
  launchOptions: z.nullish(z.string()),
  configPath: z.nullish(z.string()),
  requiredLine: z.string(),
});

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
