import type { Profile } from "./schemas";
import { type Inspection, installationBuildId, inspectionPin, isValid, productVersion } from "./inspection";

const trimmed = (value: string | undefined): string => (value ?? "").trim();

export const hasPin = (profile: Profile): boolean => trimmed(profile.steamBuildId) !== "";

export function pinLabel(profile: Profile): string | undefined {
  const version = trimmed(profile.productVersion);
  if (version !== "") return version;
  const build = trimmed(profile.steamBuildId);
  return build !== "" ? `Steam build ${build}` : undefined;
}

function withPin(profile: Profile, steamBuildId: string, version: string | undefined): Profile {
  const { productVersion: _old, ...rest } = profile;
  return { ...rest, steamBuildId, ...(version !== undefined ? { productVersion: version } : {}) };
}

/** Pins an unpinned profile to the inspection's build; answers the profile itself when nothing changes. */
export function ensurePin(profile: Profile, inspection: Inspection | null): Profile {
  if (!isValid(inspection) || hasPin(profile)) return profile;
  const pin = inspectionPin(inspection);
  if (pin.steamBuildId === undefined) return profile;
  const version = pin.productVersion ?? profile.productVersion;
  if (profile.steamBuildId === pin.steamBuildId && profile.productVersion === version) return profile;
  return withPin(profile, pin.steamBuildId, version);
}

/** Moves a profile's pin to the inspection's build; the product version follows it, also when absent. */
export function updatePin(profile: Profile, inspection: Inspection | null): Profile {
  if (!isValid(inspection)) return profile;
  const pin = inspectionPin(inspection);
  if (pin.steamBuildId === undefined) return profile;
  if (profile.steamBuildId === pin.steamBuildId && profile.productVersion === pin.productVersion) return profile;
  return withPin(profile, pin.steamBuildId, pin.productVersion);
}

export function mismatches(profile: Profile, inspection: Inspection): boolean {
  const build = installationBuildId(inspection);
  return hasPin(profile) && build !== undefined && trimmed(profile.steamBuildId) !== build;
}

/** What "Keep current" remembers: the pair of builds it was shown for. */
export function dismissalKey(profile: Profile, inspection: Inspection): string {
  return `${profile.steamBuildId ?? ""}:${inspection.installation.buildId ?? ""}`;
}

export function showsMismatchBanner(
  profile: Profile,
  inspection: Inspection | null,
  dismissals: ReadonlyMap<string, string>,
): boolean {
  return (
    isValid(inspection) &&
    mismatches(profile, inspection) &&
    dismissals.get(profile.id) !== dismissalKey(profile, inspection)
  );
}

export function mismatchTexts(profile: Profile, inspection: Inspection) {
  const label = pinLabel(profile);
  const build = installationBuildId(inspection);
  const current =
    productVersion(inspection) ?? (build !== undefined ? `Steam build ${build}` : "the connected install");
  return {
    title: "Connected game build changed",
    body: `This profile is pinned to ${label ?? "an older Steam build"}. Steam now has ${current}. Keep the current pin, or update this profile only if you mean to move it forward.`,
    pinned: label !== undefined ? `Pinned: ${label}` : undefined,
  };
}

export interface PackDeclaration {
  compatibleSteamBuildIds?: readonly string[] | null;
  compatibleGameVersions?: readonly string[] | null;
}

export type PackCompatibility = { status: "compatible" | "undeclared" } | { status: "incompatible"; reason: string };

const cleanList = (list: readonly string[] | null | undefined) =>
  (list ?? []).map((entry) => entry.trim()).filter((entry) => entry !== "");

export function packCompatibility(
  declaration: PackDeclaration,
  pin: { steamBuildId?: string; productVersion?: string },
): PackCompatibility {
  const builds = cleanList(declaration.compatibleSteamBuildIds);
  const versions = cleanList(declaration.compatibleGameVersions);
  if (builds.length === 0 && versions.length === 0) return { status: "undeclared" };
  const buildText = builds.join(" or ");
  const versionText = versions.join(" or ");
  if (builds.length > 0 && pin.steamBuildId !== undefined) {
    if (builds.includes(pin.steamBuildId)) return { status: "compatible" };
    return {
      status: "incompatible",
      reason: `This pack needs Steam build ${buildText}. This profile is pinned to Steam build ${pin.steamBuildId}.`,
    };
  }
  if (versions.length > 0) {
    const version = pin.productVersion;
    if (version !== undefined && versions.some((entry) => version.includes(entry))) return { status: "compatible" };
    if (version !== undefined)
      return {
        status: "incompatible",
        reason: `This pack needs game version ${versionText}. This profile is pinned to ${version}.`,
      };
  }
  if (builds.length > 0)
    return {
      status: "incompatible",
      reason: `This pack needs Steam build ${buildText}. This profile has no Steam build pin yet.`,
    };
  return {
    status: "incompatible",
    reason: `This pack needs game version ${versionText}. Create a new profile on a matching install instead of rewriting this one.`,
  };
}
