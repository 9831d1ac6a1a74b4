import type { Inspection } from "./inspection";

// Inspections as the native side answers them, for the tables of the pure rules.

type Signal = { kind: string; value: string };

export function fakeInspection(
  over: {
    state?: Inspection["installation"]["validation"]["state"];
    version?: string | null;
    buildId?: string | null;
    signals?: Signal[];
    source?: Inspection["installation"]["source"];
    path?: string;
    message?: string;
  } = {},
): Inspection {
  return {
    installation: {
      id: "valheim-0123456789abcdef",
      gameId: "valheim",
      path: over.path ?? "/games/Valheim",
      source: over.source ?? "steam",
      discoveryMethod: "steam-library",
      validation: { state: over.state ?? "valid", diagnostics: over.message ? [{ message: over.message }] : [] },
      version: over.version ?? null,
      buildId: over.buildId ?? null,
      versionSignals: over.signals ?? [],
      verifiedAt: "2026-01-02T03:04:05.000Z",
    },
    warnings: [],
  };
}
