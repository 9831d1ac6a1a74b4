import { z } from "zod/mini";
import { storedRecord } from "./storedRecord";
import { isTimestamp } from "./timestamp";

// Lengths are counted as the page counts them, in UTF-16 code units (the schema library counts code
// points, so the limits are checked here); every object refuses unknown keys. Which keys may be
// left out or null, and the array form of records, follow the native reader, so a file it takes
// is not refused here for its shape alone.

const lengthWithin = (min: number, max: number) =>
  [
    (text: string) => text.length >= min && text.length <= max,
    { message: `Must be ${min} to ${max} characters long` },
  ] as const;
const text = (min: number, max: number) => z.string().check(z.refine(...lengthWithin(min, max)));
const trimmedText = (max: number) => z.string().check(z.trim(), z.refine(...lengthWithin(1, max)));

export const identifier = text(1, 120);
export const timestamp = z.string().check(z.refine(isTimestamp, { message: "Invalid timestamp" }));

export const settingsSchema = storedRecord({
  theme: z.literal("dark"),
  contextPanel: z.boolean(),
  restoreWorkspace: z.boolean(),
  profileDeleteSkipTyping: z._default(z.boolean(), false),
  sharePlaytimeForCreatorRewards: z._default(z.boolean(), true),
  installationOverrides: z.record(identifier, text(0, 4096)),
});

export const profileSchema = storedRecord(
  {
    id: identifier,
    gameId: identifier,
    name: trimmedText(60),
    createdAt: timestamp,
    status: z.literal("draft"),
    installationId: z.nullable(identifier),
    steamBuildId: z.optional(trimmedText(240)),
    productVersion: z.optional(trimmedText(240)),
    mods: z.array(storedRecord({ packageId: identifier, versionId: identifier })),
    loadOrder: z.array(identifier),
    runtimes: z.array(storedRecord({ runtimeId: identifier, versionRequirement: z.string() })),
    launch: storedRecord(
      { targetId: z.nullable(identifier), arguments: z.array(z.string()) },
      { absentMeansNull: ["targetId"] },
    ),
    settings: z.record(z.string(), z.union([z.string(), z.number(), z.boolean()])),
  },
  { nullMeansAbsent: ["steamBuildId", "productVersion"], absentMeansNull: ["installationId"] },
);

const profilesSchema = z.array(profileSchema).check(
  z.maxLength(1000),
  z.refine((profiles) => new Set(profiles.map((p) => p.id)).size === profiles.length, {
    message: "Duplicate profile IDs",
  }),
);

const installationV1Schema = storedRecord(
  {
    id: identifier,
    gameId: identifier,
    path: z.string(),
    store: z.enum(["steam", "gog", "manual"]),
    version: z.optional(z.string()),
    verifiedAt: z.optional(timestamp),
  },
  { nullMeansAbsent: ["version", "verifiedAt"] },
);

export const installationSchema = storedRecord(
  {
    id: identifier,
    gameId: identifier,
    path: text(1, 16384),
    source: z.enum(["steam", "gog", "manual", "unknown"]),
    discoveryMethod: text(1, 120),
    validationState: z.enum(["valid", "incomplete", "unknown"]),
    version: z.optional(text(0, 240)),
    buildId: z.optional(text(0, 240)),
    verifiedAt: timestamp,
  },
  { nullMeansAbsent: ["version", "buildId"] },
);

const documentForms = { absentMeansNull: ["lastGameId"], objectOnly: true } as const;

export const appStateV1Schema = storedRecord(
  {
    schemaVersion: z.literal(1),
    settings: settingsSchema,
    lastGameId: z.nullable(identifier),
    installations: z.array(installationV1Schema),
    profiles: profilesSchema,
  },
  documentForms,
);

export const appStateSchema = storedRecord(
  {
    schemaVersion: z.literal(2),
    settings: settingsSchema,
    lastGameId: z.nullable(identifier),
    installations: z.array(installationSchema).check(z.maxLength(100)),
    profiles: profilesSchema,
  },
  documentForms,
);

export type Settings = z.infer<typeof settingsSchema>;
export type Profile = z.infer<typeof profileSchema>;
export type Installation = z.infer<typeof installationSchema>;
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
