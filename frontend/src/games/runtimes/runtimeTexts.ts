import { z } from "zod/mini";
import {
  type Inspection,
  installationBuildId,
  installationDisplayName,
  isEngineVersion,
  isValid,
} from "../../state/inspection";

// The texts of the Runtimes tab's rows, from the runtime components of an inspection.

const componentSchema = z.looseObject({
  id: z.string(),
  detected: z.catch(z.boolean(), false),
  version: z.nullish(z.string()),
  health: z.catch(z.enum(["healthy", "disabled", "incomplete", "not-detected", "unknown"]), "unknown"),
  versionSignals: z.catch(
    z.array(z.looseObject({ kind: z.string(), value: z.string(), source: z.nullish(z.string()) })),
    [],
  ),
});

export type RuntimeComponent = z.infer<typeof componentSchema>;

/** The component with this id in the inspection, if it reports one that reads. */
export function runtimeComponent(inspection: Inspection | null, id: string): RuntimeComponent | undefined {
  const listed = (inspection as { runtimeComponents?: unknown } | null)?.runtimeComponents;
  if (!Array.isArray(listed)) return undefined;
  for (const raw of listed) {
    const parsed = componentSchema.safeParse(raw);
    if (parsed.success && parsed.data.id === id) return parsed.data;
  }
  return undefined;
}

export interface RowTexts {
  main: string;
  line: string;
}

/** "Current installation" under "Base game versions". */
export function baseGameRow(gameName: string, inspection: Inspection | null): RowTexts {
  if (!isValid(inspection)) {
    return {
      main: `No ${gameName} installation connected`,
      line: `Connect ${gameName} from Overview to detect its version.`,
    };
  }
  const { installation } = inspection;
  const build = installationBuildId(inspection);
  const version = (installation.version ?? "").trim();
  const parts = [
    `${installation.source} · detected locally`,
    ...(build !== undefined ? [`Steam build ${build}`] : []),
    ...(isEngineVersion(version) ? [`engine ${version}`] : []),
    "Profiles keep their own Steam build pin and do not auto-update when Steam changes.",
  ];
  return { main: installationDisplayName(gameName, inspection), line: parts.join(" · ") };
}
