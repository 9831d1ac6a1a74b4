import { z } from "zod";

// The Valheim answers, typed for the views: profiles, configuration and the live session; unknown
// keys are dropped, missing optional ones read as empty.

/** A plugin as its assembly's BepInPlugin attribute names it. */
const packPluginSchema = z.object({ guid: z.string(), name: z.string(), version: z.string() });

/** A plugin folder; `plugins` when its assemblies could be read (empty for libraries and data). */
export const pluginEntrySchema = z.object({
  id: z.string(),
  name: z.string(),
  folderName: z.string(),
  plugins: z.array(packPluginSchema).optional(),
});
export const pluginListSchema = z.array(pluginEntrySchema);

/** A catalog install's answer: a runtime package (BepInEx) or the plugin folders it added. */
export const catalogInstallSchema = z.object({
  alreadyInstalled: z.boolean(),
  kind: z.string(),
  pluginFolders: z.array(z.string()),
});

export const configFileSummarySchema = z.object({
  fileName: z.string(),
  generated: z.boolean().catch(true),
  hasPackBaseline: z.boolean().catch(false),
});

export const configFileListSchema = z.object({
  generated: z.boolean().catch(false),
  explanation: z.string().nullish(),
  files: z.array(configFileSummarySchema).catch([]),
});

export const configEntrySchema = z.object({
  section: z.string(),
  key: z.string(),
  value: z.string(),
  description: z.string().nullish(),
  settingType: z.string().nullish(),
  defaultValue: z.string().nullish(),
  acceptableValues: z.array(z.string()).catch([]),
  minValue: z.string().nullish(),
  maxValue: z.string().nullish(),
  packValue: z.string().nullish(),
  editor: z.string().catch("text"),
});

export const configDocumentSchema = z.object({
  fileName: z.string(),
  contentHash: z.string(),
  text: z.string(),
  hasPackBaseline: z.boolean().catch(false),
  isDirtyFromPack: z.boolean().catch(true),
  entries: z.array(configEntrySchema).catch([]),
});

const textList = z.array(z.string()).nullish();

export const packImportSchema = z.object({
  pack: z.object({
    id: z.string(),
    mods: z.array(z.object({ id: z.string() })).catch([]),
    compatibleGameVersions: textList,
    compatibleSteamBuildIds: textList,
  }),
});

export const packInstallSchema = z.object({ conflicts: z.array(z.unknown()).catch([]) });

export type PluginEntry = z.infer<typeof pluginEntrySchema>;
export type CatalogInstall = z.infer<typeof catalogInstallSchema>;
export type ConfigFileSummary = z.infer<typeof configFileSummarySchema>;
export type ConfigFileList = z.infer<typeof configFileListSchema>;
export type ConfigEntry = z.infer<typeof configEntrySchema>;
export type ConfigDocument = z.infer<typeof configDocumentSchema>;

export const sessionStatusSchema = z.object({
  running: z.boolean(),
  profileId: z.string().nullish(),
  profileName: z.string().nullish(),
  mode: z.enum(["vanilla", "profile"]).nullish(),
  chainloaderComplete: z.boolean().catch(false),
  loadedPlugins: z.array(z.string()).catch([]),
  missingPlugins: z.array(z.string()).catch([]),
  explanation: z.string().nullish(),
});

const logSourceSchema = z.object({
  id: z.string(),
  displayName: z.string(),
  path: z.string().nullish(),
  text: z.string().catch(""),
  available: z.boolean().catch(false),
});

export const sessionLogSchema = z.object({
  profileName: z.string().nullish(),
  sources: z.array(logSourceSchema).catch([]),
});

export type SessionStatus = z.infer<typeof sessionStatusSchema>;
export type SessionLog = z.infer<typeof sessionLogSchema>;
export type SessionLogSource = z.infer<typeof logSourceSchema>;
