import { z } from "zod/mini";
import type { Installation } from "./schemas";

// The native inspection answer, read loosely: the connector needs the installation record, the
// other views take the rest (mods, runtime components, warnings, plugin configs) as they come.

const signalSchema = z.looseObject({ kind: z.string(), value: z.string(), source: z.optional(z.string()) });
const diagnosticSchema = z.looseObject({ code: z.optional(z.string()), message: z.string() });

export const inspectionSchema = z.looseObject({
  installation: z.looseObject({
    id: z.string(),
    gameId: z.string(),
    path: z.string(),
    source: z.catch(z.enum(["steam", "gog", "manual", "unknown"]), "unknown"),
    discoveryMethod: z.string(),
    validation: z.looseObject({
      state: z.catch(z.enum(["valid", "invalid", "incomplete", "unknown"]), "unknown"),
      diagnostics: z.catch(z.array(diagnosticSchema), []),
    }),
    version: z.nullish(z.string()),
    buildId: z.nullish(z.string()),
    versionSignals: z.catch(z.array(signalSchema), []),
    verifiedAt: z.string(),
  }),
  warnings: z.catch(z.array(z.looseObject({ code: z.string(), message: z.string() })), []),
});

export type Inspection = z.infer<typeof inspectionSchema>;
export type ValidationState = Inspection["installation"]["validation"]["state"];

export function parseInspection(value: unknown): Inspection | null {
  const parsed = inspectionSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

export function parseInspectionList(value: unknown): Inspection[] {
  if (!Array.isArray(value)) return [];
  return value.map(parseInspection).filter((entry): entry is Inspection => entry !== null);
}

export const isValid = (inspection: Inspection | null | undefined): inspection is Inspection =>
  inspection?.installation.validation.state === "valid";

const trimmed = (value: string | null | undefined): string => (value ?? "").trim();

function firstSignal(inspection: Inspection, kind: string): string {
  return trimmed(inspection.installation.versionSignals.find((signal) => signal.kind === kind)?.value);
}

const ENGINE_VERSION_PATTERNS = [/^6\d{3}\.\d+\.\d+/, /^\d+\.\d+\.\d+[a-z]\d+/i];

/** Unity-style numbers (6000.0.23, 2022.3.17f1, 2022.3.17.1234) are not the game's own version. */
export function isEngineVersion(text: string): boolean {
  const value = text.trim();
  if (value === "") return false;
  if (ENGINE_VERSION_PATTERNS.some((pattern) => pattern.test(value))) return true;
  const parts = value.split(".");
  return parts.length === 4 && parts.every((part) => /^\d+$/.test(part)) && (parts[0]?.length ?? 0) >= 4;
}

export function installationBuildId(inspection: Inspection): string | undefined {
  const build = trimmed(inspection.installation.buildId);
  if (build !== "") return build;
  const signal = firstSignal(inspection, "store-build");
  return signal === "" ? undefined : signal;
}

export function productVersion(inspection: Inspection): string | undefined {
  const version = trimmed(inspection.installation.version);
  if (version !== "" && !isEngineVersion(version)) return version;
  const signal = firstSignal(inspection, "game-version");
  return signal !== "" && !isEngineVersion(signal) ? signal : undefined;
}

export interface Pin {
  steamBuildId?: string;
  productVersion?: string;
}

export function inspectionPin(inspection: Inspection): Pin {
  const steamBuildId = installationBuildId(inspection);
  const version = productVersion(inspection);
  return {
    ...(steamBuildId !== undefined ? { steamBuildId } : {}),
    ...(version !== undefined ? { productVersion: version } : {}),
  };
}

export function installationLabel(inspection: Inspection): string | undefined {
  const version = trimmed(inspection.installation.version);
  const build = installationBuildId(inspection);
  const branch = firstSignal(inspection, "steam-branch");
  if (version !== "" && !isEngineVersion(version)) return version;
  if (build !== undefined)
    return branch !== "" && branch.toLowerCase() !== "public" ? `${branch} · Build ${build}` : `Build ${build}`;
  return version !== "" ? version : undefined;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

export function installationDisplayName(gameName: string, inspection: Inspection): string {
  const label = installationLabel(inspection);
  if (label === undefined)
    return inspection.installation.source === "steam" ? `${gameName} (Steam)` : `${gameName} installation`;
  return `${gameName} ${label.replace(new RegExp(`^${escapeRegExp(gameName)}\\s+`, "i"), "")}`;
}

const SOURCE_NAMES: Record<Inspection["installation"]["source"], string> = {
  steam: "Steam",
  gog: "GOG",
  manual: "Manual",
  unknown: "Unknown source",
};

export interface CardTexts {
  title: string;
  line: string;
}

const MISSING_CODE = "INSTALLATION_NOT_FOUND";

/**
 * The stored installation when a look at it found its folder gone (or its Steam library, with an
 * unmounted drive): shown as missing, never stored, so the record stays for when it is back.
 */
export function missingInspection(stored: Installation, message: string): Inspection {
  return {
    installation: {
      id: stored.id,
      gameId: stored.gameId,
      path: stored.path,
      source: stored.source,
      discoveryMethod: stored.discoveryMethod,
      validation: { state: "invalid", diagnostics: [{ code: MISSING_CODE, message }] },
      version: stored.version ?? null,
      buildId: stored.buildId ?? null,
      versionSignals: [],
      verifiedAt: stored.verifiedAt,
    },
    warnings: [],
  };
}

/** Whether a failed look at the stored installation found its folder gone. */
export const isMissingFolder = (code: string): boolean => code === MISSING_CODE;

const isMissing = (inspection: Inspection): boolean =>
  inspection.installation.validation.diagnostics[0]?.code === MISSING_CODE;

export function installationCardTexts(gameName: string, inspection: Inspection | null, loading: boolean): CardTexts {
  const searchLine = `Search automatically or choose the ${gameName} folder.`;
  const state = inspection?.installation.validation.state ?? "unknown";
  if (loading)
    return {
      title: `Looking for ${gameName}`,
      line: inspection ? installationCardTexts(gameName, inspection, false).line : searchLine,
    };
  const placeLine = (found: Inspection) => `${SOURCE_NAMES[found.installation.source]} · ${found.installation.path}`;
  if (inspection && state === "valid") {
    return { title: installationDisplayName(gameName, inspection), line: placeLine(inspection) };
  }
  if (inspection && isMissing(inspection)) return { title: `${gameName} folder missing`, line: placeLine(inspection) };
  const titles: Record<ValidationState, string> = {
    valid: "",
    incomplete: `Incomplete ${gameName} installation`,
    invalid: `Selected folder is not ${gameName}`,
    unknown: `${gameName} installation not detected`,
  };
  return { title: titles[inspection ? state : "unknown"], line: searchLine };
}

/** Discovery's pick: the first valid candidate, else the first one. */
export function chooseDiscovered(candidates: Inspection[]): Inspection | null {
  return candidates.find(isValid) ?? candidates[0] ?? null;
}

/**
 * What the card shows after a picked folder was refused: the installation in use while it is valid
 * (it stays stored and playable), else the refused folder with its diagnostics.
 */
export function shownAfterRefusedPick(current: Inspection | null, refused: Inspection): Inspection {
  return isValid(current) ? current : refused;
}

/** The stored method survives a re-inspection of the stored folder. */
export function withStoredMethod(inspection: Inspection, stored: Installation): Inspection {
  return { ...inspection, installation: { ...inspection.installation, discoveryMethod: stored.discoveryMethod } };
}

/** The stored record for a valid inspection. */
export function installationRecord(inspection: Inspection): Installation {
  const { installation } = inspection;
  return {
    id: installation.id,
    gameId: installation.gameId,
    path: installation.path,
    source: installation.source,
    discoveryMethod: installation.discoveryMethod,
    validationState: "valid",
    ...(installation.version != null ? { version: installation.version } : {}),
    ...(installation.buildId != null ? { buildId: installation.buildId } : {}),
    verifiedAt: installation.verifiedAt,
  };
}

type Comparable = Pick<Installation, "id" | "path" | "source" | "validationState"> & {
  version?: string | null;
  buildId?: string | null;
};

export function sameInstallation(a: Comparable, b: Comparable): boolean {
  return (
    a.id === b.id &&
    a.path === b.path &&
    a.source === b.source &&
    a.validationState === b.validationState &&
    (a.version ?? "") === (b.version ?? "") &&
    (a.buildId ?? "") === (b.buildId ?? "")
  );
}

/** Whether a re-inspection of the stored folder should be stored. */
export function differsFromStored(inspection: Inspection, stored: Installation | undefined): boolean {
  if (!stored) return true;
  const { installation } = inspection;
  return !sameInstallation(
    { ...installation, validationState: installation.validation.state as Installation["validationState"] },
    stored,
  );
}
