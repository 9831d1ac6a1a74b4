import { z } from "zod/mini";

// The Valheim answers, typed for the views: profiles, configuration and the live session; unknown
// keys are dropped, missing optional ones read as empty.

/** A plugin as its assembly's BepInPlugin attribute names it. */
const packPluginSchema = z.object({ guid: z.string(), name: z.string(), version: z.string() });

/**
 * A plugin folder, or an assembly lying loose in the plugins folder (`fileName`, with an empty
 * `folderName`); `plugins` when its assemblies could be read (empty for libraries and data).
 */
export const pluginEntrySchema = z.object({
  id: z.string(),
  name: z.string(),
  folderName: z.string(),
  fileName: z.optional(z.string()),
  plugins: z.optional(z.array(packPluginSchema)),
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
  generated: z.catch(z.boolean(), true),
  hasPackBaseline: z.catch(z.boolean(), false),
});

export const configFileListSchema = z.object({
  generated: z.catch(z.boolean(), false),
  explanation: z.nullish(z.string()),
  files: z.catch(z.array(configFileSummarySchema), []),
});

export const configEntrySchema = z.object({
  section: z.string(),
  key: z.string(),
  value: z.string(),
  description: z.nullish(z.string()),
  settingType: z.nullish(z.string()),
  defaultValue: z.nullish(z.string()),
  acceptableValues: z.catch(z.array(z.string()), []),
  minValue: z.nullish(z.string()),
  maxValue: z.nullish(z.string()),
  packValue: z.nullish(z.string()),
  editor: z.catch(z.string(), "text"),
});

export const configDocumentSchema = z.object({
  fileName: z.string(),
  contentHash: z.string(),
  text: z.string(),
  hasPackBaseline: z.catch(z.boolean(), false),
  isDirtyFromPack: z.catch(z.boolean(), true),
  entries: z.catch(z.array(configEntrySchema), []),
});

/**
 * A save's or a restore's answer: the file's new content hash, where the text it replaced is kept,
 * and, when another program saved the file after the editor loaded it, where that text is kept.
 */
export const configSaveSchema = z.object({
  fileName: z.string(),
  contentHash: z.string(),
  previousCopyPath: z.nullish(z.string()),
  outsideChangePath: z.nullish(z.string()),
});

const textList = z.nullish(z.array(z.string()));

export const packImportSchema = z.object({
  pack: z.object({
    id: z.string(),
    mods: z.catch(z.array(z.object({ id: z.string() })), []),
    compatibleGameVersions: textList,
    compatibleSteamBuildIds: textList,
  }),
});

export const packInstallSchema = z.object({ conflicts: z.catch(z.array(z.unknown()), []) });

export type PluginEntry = z.infer<typeof pluginEntrySchema>;
export type ConfigSaveResult = z.infer<typeof configSaveSchema>;
export type CatalogInstall = z.infer<typeof catalogInstallSchema>;
export type ConfigFileSummary = z.infer<typeof configFileSummarySchema>;
export type ConfigFileList = z.infer<typeof configFileListSchema>;
export type ConfigEntry = z.infer<typeof configEntrySchema>;
export type ConfigDocument = z.infer<typeof configDocumentSchema>;

export const sessionStatusSchema = z.object({
  running: z.boolean(),
  profileId: z.nullish(z.string()),
  profileName: z.nullish(z.string()),
  mode: z.nullish(z.enum(["vanilla", "profile"])),
  chainloaderComplete: z.catch(z.boolean(), false),
  loadedPlugins: z.catch(z.array(z.string()), []),
  missingPlugins: z.catch(z.array(z.string()), []),
  explanation: z.nullish(z.string()),
});

const logSourceSchema = z.object({
  id: z.string(),
  displayName: z.string(),
  path: z.nullish(z.string()),
  text: z.catch(z.string(), ""),
  available: z.catch(z.boolean(), false),
});

export const sessionLogSchema = z.object({
  profileName: z.nullish(z.string()),
  sources: z.catch(z.array(logSourceSchema), []),
});

export type SessionStatus = z.infer<typeof sessionStatusSchema>;
export type SessionLog = z.infer<typeof sessionLogSchema>;
export type SessionLogSource = z.infer<typeof logSourceSchema>;
