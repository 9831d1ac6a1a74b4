// State documents for tests that start the page on a stored state rather than a fresh one.

/** The settings a fresh state file holds. */
export const DEFAULT_SETTINGS = Object.freeze({
  theme: "dark",
  contextPanel: true,
  restoreWorkspace: true,
  profileDeleteSkipTyping: false,
  sharePlaytimeForCreatorRewards: true,
  installationOverrides: {},
});

/** A schema 2 state document holding the given installations and profiles, with the default settings. */
export function stateDocument({ installations = [], profiles = [] } = {}) {
  return JSON.stringify({ schemaVersion: 2, settings: DEFAULT_SETTINGS, lastGameId: null, installations, profiles });
}

/** A profile record of `gameId` with no mods, as the page stores a new one; `extra` replaces fields. */
export function profileRecord(id, gameId, name, extra = {}) {
  return {
    id,
    gameId,
    name,
    createdAt: "2026-01-01T00:00:00.000Z",
    status: "draft",
    installationId: null,
    mods: [],
    loadOrder: [],
    runtimes: [],
    launch: { targetId: gameId === "valheim" ? "valheim" : null, arguments: [] },
    settings: {},
    ...extra,
  };
}

/** A valid installation of `gameId` at `path`, chosen by hand. */
export function manualInstallation(gameId, path) {
  return {
    id: `manual-${gameId}`,
    gameId,
    path,
    source: "manual",
    discoveryMethod: "manual",
    validationState: "valid",
    verifiedAt: "2026-12-01T00:00:00.000Z",
  };
}
