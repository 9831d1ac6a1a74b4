import { z } from "zod";
import type { CommandResult } from "./errors";

// The native session answers, typed for the views; unknown keys are dropped, missing optional
// ones read as empty.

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

const processSchema = z.object({
  processId: z.number(),
  name: z.string(),
  cpuPercent: z.number(),
  memoryBytes: z.number(),
});

export const sessionResourcesSchema = z.object({
  running: z.boolean(),
  cpuPercent: z.number().catch(0),
  memoryBytes: z.number().catch(0),
  processCount: z.number().catch(0),
  processes: z.array(processSchema).catch([]),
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
export type SessionResources = z.infer<typeof sessionResourcesSchema>;
export type SessionLog = z.infer<typeof sessionLogSchema>;
export type SessionLogSource = z.infer<typeof logSourceSchema>;

/** A command answer checked against its shape; a malformed answer is a LOCAL_STATE failure. */
export function typedResult<T>(result: CommandResult<unknown>, schema: z.ZodType<T>): CommandResult<T> {
  if (!result.ok) return result;
  const parsed = schema.safeParse(result.value);
  if (parsed.success) return { ok: true, value: parsed.data };
  return {
    ok: false,
    error: { code: "LOCAL_STATE", message: "The desktop application answered in an unexpected form." },
  };
}

export const kenshiSessionStatusSchema = z.object({
  running: z.boolean(),
  profileId: z.string().nullish(),
  profileName: z.string().nullish(),
  method: z.enum(["steam", "direct"]).nullish(),
});

export type KenshiSessionStatus = z.infer<typeof kenshiSessionStatusSchema>;
