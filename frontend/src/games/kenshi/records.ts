import { z } from "zod";

// The Kenshi answers, typed for the views: profiles, mods and the session; unknown keys are dropped.

export const modsCfgSchema = z.object({
  profileId: z.string(),
  path: z.string(),
  exists: z.boolean(),
  entryCount: z.number(),
  text: z.string(),
});

export const modFolderInstallSchema = z.object({
  folderName: z.string(),
  moduleFilenames: z.array(z.string()),
  replacedExisting: z.boolean(),
  modsCfg: modsCfgSchema,
});

export const modsAppendSchema = z.object({ modsCfg: modsCfgSchema });

export const sharedInstallStatusSchema = z.object({ otherModFolderCount: z.number() });

export const installedModSchema = z.object({
  id: z.string(),
  displayName: z.string(),
  moduleFilename: z.string(),
  source: z.enum(["native", "steam-workshop"]).catch("native"),
  enabled: z.boolean().catch(false),
  runtimeRequirements: z.array(z.string()).catch([]),
  nativeExtensions: z.array(z.unknown()).catch([]),
});

export const installedModsSchema = z.object({ mods: z.array(installedModSchema).catch([]) });

export type ModsCfg = z.infer<typeof modsCfgSchema>;
export type ModFolderInstall = z.infer<typeof modFolderInstallSchema>;
export type InstalledMod = z.infer<typeof installedModSchema>;

export const kenshiSessionStatusSchema = z.object({
  running: z.boolean(),
  profileId: z.string().nullish(),
  profileName: z.string().nullish(),
  method: z.enum(["steam", "direct"]).nullish(),
});

export type KenshiSessionStatus = z.infer<typeof kenshiSessionStatusSchema>;
