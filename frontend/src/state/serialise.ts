import { StateFormatError } from "./migration";
import { type AppState, appStateSchema, type Installation, type Profile } from "./schemas";
import { describeStateProblem } from "./stateProblem";

// Keys are written in a fixed order, optional keys without a value are left out, map keys keep
// their order: the same document always gives the same text.

function withOptional<T extends object>(target: T, key: string, value: unknown): T {
  if (value !== undefined) (target as Record<string, unknown>)[key] = value;
  return target;
}

function orderedInstallation(i: Installation) {
  const out = {
    id: i.id,
    gameId: i.gameId,
    path: i.path,
    source: i.source,
    discoveryMethod: i.discoveryMethod,
    validationState: i.validationState,
  };
  withOptional(out, "version", i.version);
  withOptional(out, "buildId", i.buildId);
  return { ...out, verifiedAt: i.verifiedAt };
}

function orderedProfile(p: Profile) {
  const out = {
    id: p.id,
    gameId: p.gameId,
    name: p.name,
    createdAt: p.createdAt,
    status: p.status,
    installationId: p.installationId,
  };
  withOptional(out, "steamBuildId", p.steamBuildId);
  withOptional(out, "productVersion", p.productVersion);
  return {
    ...out,
    mods: p.mods.map((m) => ({ packageId: m.packageId, versionId: m.versionId })),
    loadOrder: [...p.loadOrder],
    runtimes: p.runtimes.map((r) => ({ runtimeId: r.runtimeId, versionRequirement: r.versionRequirement })),
    launch: { targetId: p.launch.targetId, arguments: [...p.launch.arguments] },
    settings: p.settings,
  };
}

/** The document as stored: validated, two-space indentation, no trailing line break. */
export function serialiseState(document: AppState): string {
  const result = appStateSchema.safeParse(document);
  if (!result.success) throw new StateFormatError(describeStateProblem(result.error, document));
  const s = result.data;
  const ordered = {
    schemaVersion: s.schemaVersion,
    settings: {
      theme: s.settings.theme,
      contextPanel: s.settings.contextPanel,
      restoreWorkspace: s.settings.restoreWorkspace,
      profileDeleteSkipTyping: s.settings.profileDeleteSkipTyping,
      sharePlaytimeForCreatorRewards: s.settings.sharePlaytimeForCreatorRewards,
      installationOverrides: s.settings.installationOverrides,
    },
    lastGameId: s.lastGameId,
    installations: s.installations.map(orderedInstallation),
    profiles: s.profiles.map(orderedProfile),
  };
  return JSON.stringify(ordered, null, 2);
}
