import type { z } from "zod/mini";
import { type AppState, appStateSchema, appStateV1Schema } from "./schemas";
import { describeJsonProblem, describeStateProblem } from "./stateProblem";

const EPOCH = "1970-01-01T00:00:00.000Z";

export class StateFormatError extends Error {}

function validated<T>(schema: z.ZodMiniType<T>, value: unknown): T {
  const result = schema.safeParse(value);
  if (!result.success) throw new StateFormatError(describeStateProblem(result.error, value));
  return result.data;
}

/** A stored document of either version as the current one. Throws on anything else. */
export function migrateDocument(value: unknown): AppState {
  const isV1 =
    typeof value === "object" && value !== null && (value as { schemaVersion?: unknown }).schemaVersion === 1;
  if (!isV1) return validated(appStateSchema, value);
  const v1 = validated(appStateV1Schema, value);
  return validated(appStateSchema, {
    schemaVersion: 2,
    settings: v1.settings,
    lastGameId: v1.lastGameId,
    installations: v1.installations.map((installation) => ({
      id: installation.id,
      gameId: installation.gameId,
      path: installation.path,
      source: installation.store,
      discoveryMethod: "migrated-state-v1",
      validationState: "unknown",
      ...(installation.version !== undefined ? { version: installation.version } : {}),
      verifiedAt: installation.verifiedAt ?? EPOCH,
    })),
    profiles: v1.profiles,
  });
}

/** Parses and migrates a stored text; null (nothing stored) is not handled here. */
export function parseStoredState(text: string): AppState {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new StateFormatError(describeJsonProblem(error));
  }
  return migrateDocument(value);
}
