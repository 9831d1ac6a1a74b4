import { z } from "zod";
import { isTimestamp } from "./timestamp";

// Lengths are counted as the page counts them, in UTF-16 code units (the schema library counts code
// points, so the limits are checked here); every object refuses unknown keys.

const lengthWithin = (min: number, max: number) =>
  [(text: string) => text.length >= min && text.length <= max, { message: `Must be ${min} to ${max} characters long` }] as const;
const text = (min: number, max: number) => z.string().refine(...lengthWithin(min, max));
const trimmedText = (max: number) => z.string().trim().refine(...lengthWithin(1, max));

export const identifier = text(1, 120);
export const timestamp = z.string().refine(isTimestamp, { message: "Invalid timestamp" });

export const settingsSchema = z.strictObject({
  theme: z.literal("dark"),
  contextPanel: z.boolean(),
  restoreWorkspace: z.boolean(),
  profileDeleteSkipTyping: z.boolean().default(false),
  sharePlaytimeForCreatorRewards: z.boolean().default(true),
  installationOverrides: z.record(identifier, text(0, 4096)),
});

export const profileSchema = z.strictObject({
  id: identifier,
  gameId: identifier,
  name: trimmedText(60),
  createdAt: timestamp,
  status: z.literal("draft"),
  installationId: identifier.nullable(),
  steamBuildId: trimmedText(240).optional(),
  productVersion: trimmedText(240).optional(),
  mods: z.array(z.strictObject({ packageId: identifier, versionId: identifier })),
  loadOrder: z.array(identifier),
  runtimes: z.array(z.strictObject({ runtimeId: identifier, versionRequirement: z.string() })),
  launch: z.strictObject({ targetId: identifier.nullable(), arguments: z.array(z.string()) }),
  settings: z.record(z.string(), z.union([z.string(), z.number(), z.boolean()])),
});

const profilesSchema = z
  .array(profileSchema)
  .max(1000)
  .refine((profiles) => new Set(profiles.map((p) => p.id)).size === profiles.length, {
    message: "Duplicate profile IDs",
  });

const installationV1Schema = z.strictObject({
  id: identifier,
  gameId: identifier,
  path: z.string(),
  store: z.enum(["steam", "gog", "manual"]),
  version: z.string().optional(),
  verifiedAt: timestamp.optional(),
});

export const installationSchema = z.strictObject({
  id: identifier,
  gameId: identifier,
  path: text(1, 16384),
  source: z.enum(["steam", "gog", "manual", "unknown"]),
  discoveryMethod: text(1, 120),
  validationState: z.enum(["valid", "incomplete", "unknown"]),
  version: text(0, 240).optional(),
  buildId: text(0, 240).optional(),
  verifiedAt: timestamp,
});

export const appStateV1Schema = z.strictObject({
  schemaVersion: z.literal(1),
  settings: settingsSchema,
  lastGameId: identifier.nullable(),
  installations: z.array(installationV1Schema),
  profiles: profilesSchema,
});

export const appStateSchema = z.strictObject({
  schemaVersion: z.literal(2),
  settings: settingsSchema,
  lastGameId: identifier.nullable(),
  installations: z.array(installationSchema).max(100),
  profiles: profilesSchema,
});

export type Settings = z.infer<typeof settingsSchema>;
export type Profile = z.infer<typeof profileSchema>;
export type Installation = z.infer<typeof installationSchema>;
export type AppStateV1 = z.infer<typeof appStateV1Schema>;
export type AppState = z.infer<typeof appStateSchema>;

export function defaultAppState(): AppState {
  return {
    schemaVersion: 2,
    settings: {
      theme: "dark",
      contextPanel: true,
      restoreWorkspace: true,
      profileDeleteSkipTyping: false,
      sharePlaytimeForCreatorRewards: true,
      installationOverrides: {},
    },
    lastGameId: null,
    installations: [],
    profiles: [],
  };
}

/** One line naming where the document broke the rules, for the load failure page. */
export function describeSchemaError(error: z.ZodError): string {
  const issue = error.issues[0];
  if (!issue) return "Invalid state document.";
  const where = issue.path.length > 0 ? issue.path.join(".") : "document";
  return `Invalid state document at ${where}: ${issue.message}`;
}
