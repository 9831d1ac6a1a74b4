import { z } from "zod";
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
  detected: z.boolean().catch(false),
  version: z.string().nullish(),
  health: z.enum(["healthy", "disabled", "incomplete", "not-detected", "unknown"]).catch("unknown"),
  versionSignals: z
    .array(z.looseObject({ kind: z.string(), value: z.string(), source: z.string().nullish() }))
    .catch([]),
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

const profileRuntimeCount = (component: RuntimeComponent): number => {
  const value = Number(component.versionSignals.find((signal) => signal.kind === "profile-runtime-count")?.value);
  return Number.isFinite(value) ? value : 0;
};

const NOT_READY_HINT = " · create a BepInEx profile or install a pack before launching with mods.";
const READY_LINE = "Each BepInEx profile keeps its own mods. Playing does not change your main Valheim install.";

/** "Runtime status" of the BepInEx section. */
export function bepInExRow(component: RuntimeComponent | undefined): RowTexts {
  if (!component?.detected) {
    return {
      main: "Not found in any profile or the game folder",
      line: "Create a BepInEx profile or install a pack to get started.",
    };
  }
  const label = component.version ? `BepInEx ${component.version}` : "BepInEx";
  const notReady = `${component.health}${NOT_READY_HINT}`;
  switch (component.health) {
    case "healthy": {
      const count = profileRuntimeCount(component);
      const main =
        count > 0 ? `${label} · ready in ${count} ${count === 1 ? "profile" : "profiles"}` : `${label} · ready`;
      return { main, line: READY_LINE };
    }
    case "incomplete":
      return { main: `${label} · incomplete`, line: notReady };
    case "disabled":
      return { main: `${label} · disabled in game folder`, line: notReady };
    default:
      return { main: "No usable BepInEx runtime found", line: notReady };
  }
}

/** "Installed" of the RE_Kenshi section. */
export function reKenshiInstalledRow(component: RuntimeComponent | undefined): RowTexts {
  if (!component?.detected) return { main: "Not installed", line: "No RE_Kenshi runtime detected" };
  const source = component.versionSignals[0]?.source;
  return {
    main: `RE_Kenshi ${component.version ? component.version : "version unknown"}`,
    line: `${component.health} · ${source ? source : "files detected"}`,
  };
}
