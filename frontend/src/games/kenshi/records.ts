import { z } from "zod/mini";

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
  source: z.catch(z.enum(["native", "steam-workshop"]), "native"),
  enabled: z.catch(z.boolean(), false),
  runtimeRequirements: z.catch(z.array(z.string()), []),
  nativeExtensions: z.catch(z.array(z.unknown()), []),
});

export const installedModsSchema = z.object({ mods: z.catch(z.array(installedModSchema), []) });

export type ModsCfg = z.infer<typeof modsCfgSchema>;
export type ModFolderInstall = z.infer<typeof modFolderInstallSchema>;
export type InstalledMod = z.infer<typeof installedModSchema>;

export const kenshiSessionStatusSchema = z.object({
  running: z.boolean(),
  profileId: z.nullish(z.string()),
  profileName: z.nullish(z.string()),
  method: z.nullish(z.enum(["steam", "direct"])),
  /** A Play, from this window or another, switched the game folder and waits for the game to appear. */
  launching: z.catch(z.boolean(), false),
});

export type KenshiSessionStatus = z.infer<typeof kenshiSessionStatusSchema>;
