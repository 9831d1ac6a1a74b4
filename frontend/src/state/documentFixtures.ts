import { defaultAppState } from "./schemas";

// A sample state document as the page stores it, for the tables of the state rules: one Valheim
// profile and one Steam installation, each changed by the case at hand.

export const sampleProfile = (overrides: Record<string, unknown> = {}) => ({
  id: "p1",
  gameId: "valheim",
  name: "Hardcore",
  createdAt: "2026-01-02T03:04:05.678Z",
  status: "draft",
  installationId: null,
  mods: [],
  loadOrder: [],
  runtimes: [],
  launch: { targetId: "valheim", arguments: [] },
  settings: {},
  ...overrides,
});

export const sampleInstallation = (overrides: Record<string, unknown> = {}) => ({
  id: "i1",
  gameId: "valheim",
  path: "/games/Valheim",
  source: "steam",
  discoveryMethod: "steam-library",
  validationState: "valid",
  verifiedAt: "2026-01-02T03:04:05.678Z",
  ...overrides,
});

/** The empty document with `overrides` in place of its keys. */
export const sampleDocument = (overrides: Record<string, unknown>) => ({ ...defaultAppState(), ...overrides });
