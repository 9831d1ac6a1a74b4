import { z } from "zod";

// The native inspection answer, read loosely: the connector needs the installation record, the
// other views take the rest (mods, runtime components, warnings, plugin configs) as they come.

const signalSchema = z.looseObject({ kind: z.string(), value: z.string(), source: z.string().optional() });
const diagnosticSchema = z.looseObject({ code: z.string().optional(), message: z.string() });

export const inspectionSchema = z.looseObject({
  installation: z.looseObject({
    id: z.string(),
    gameId: z.string(),
    path: z.string(),
    source: z.enum(["steam", "gog", "manual", "unknown"]).catch("unknown"),
    discoveryMethod: z.string(),
    validation: z.looseObject({
      state: z.enum(["valid", "invalid", "incomplete", "unknown"]).catch("unknown"),
      diagnostics: z.array(diagnosticSchema).catch([]),
    }),
    version: z.string().nullish(),
    buildId: z.string().nullish(),
    versionSignals: z.array(signalSchema).catch([]),
    verifiedAt: z.string(),
  }),
  warnings: z.array(z.looseObject({ code: z.string(), message: z.string() })).catch([]),
});
