import type { CommandResult } from "../bridge/errors";
import { kenshi } from "../bridge/kenshi";
import { valheim } from "../bridge/valheim";

export interface GameBranding {
  icon?: string;
  capsule?: string;
  hero?: string;
  logo?: string;
  banner?: string;
  accent: string;
  assetStatus: string;
  steamAppId: string;
}

export interface GameDefinition {
  id: string;
  displayName: string;
  initials: string;
  status: string;
  platforms: string[];
  branding: GameBranding;
}

export interface GameRuntime {
  id: string;
  name: string;
  kind: "base-game" | "framework";
  status: "integrated" | "detectable" | "planned";
}

export interface GameAdapter {
  runtimes: GameRuntime[];
  capabilities: {
    detection: boolean;
    validation: boolean;
    launch: boolean;
    profiles: "draft-only" | "workspace" | "none";
    loadOrder: boolean;
    modManagement: boolean;
    isolation: "managed-shared" | "profile-workspace";
  };
  detectInstallations: () => Promise<CommandResult<unknown>>;
  inspectInstallation: (path: string) => Promise<CommandResult<unknown>>;
  selectInstallationDirectory: () => Promise<CommandResult<string | null>>;
  captureSnapshot?: (path: string) => Promise<CommandResult<unknown>>;
  listSnapshots?: () => Promise<CommandResult<unknown>>;
}

interface RegisteredGame {
  definition: GameDefinition;
  adapter?: GameAdapter;
}

const GAME_ID = /^[a-z0-9-]+$/;

export class GameRegistry {
  private readonly entries: RegisteredGame[] = [];

  register(definition: GameDefinition, adapter?: GameAdapter): void {
    if (!GAME_ID.test(definition.id)) throw new Error(`Invalid game id: ${definition.id}`);
    if (this.game(definition.id)) throw new Error(`Game already registered: ${definition.id}`);
    this.entries.push(adapter ? { definition, adapter } : { definition });
  }

  games(): GameDefinition[] {
    return this.entries.map((entry) => entry.definition);
  }

  game(id: string): GameDefinition | undefined {
    return this.entries.find((entry) => entry.definition.id === id)?.definition;
  }

  adapter(id: string): GameAdapter | undefined {
    return this.entries.find((entry) => entry.definition.id === id)?.adapter;
  }
}

const gameArt = (id: string) => ({
  icon: `/games/${id}-icon.jpg`,
  capsule: `/games/${id}-capsule.jpg`,
  hero: `/games/${id}-hero.jpg`,
  logo: `/games/${id}-logo.png`,
  banner: `/games/${id}-hero.jpg`,
});

export const gameRegistry = new GameRegistry();

gameRegistry.register(
  {
    id: "kenshi",
    displayName: "Kenshi",
    initials: "K",
    status: "integration-target",
    platforms: ["windows"],
    branding: { ...gameArt("kenshi"), accent: "var(--indicator)", assetStatus: "approved", steamAppId: "233860" },
  },
  {
    runtimes: [
      { id: "base-kenshi", name: "Kenshi", kind: "base-game", status: "integrated" },
      { id: "re-kenshi", name: "RE_Kenshi", kind: "framework", status: "detectable" },
      { id: "kenshi-lua", name: "KenshiLua", kind: "framework", status: "planned" },
    ],
    capabilities: { detection: true, validation: true, launch: true, profiles: "draft-only", loadOrder: true, modManagement: true, isolation: "managed-shared" },
    detectInstallations: kenshi.discover,
    inspectInstallation: kenshi.inspect,
    selectInstallationDirectory: () => kenshi.selectDirectory(),
    captureSnapshot: kenshi.captureSnapshot,
    listSnapshots: kenshi.listSnapshots,
  },
);

gameRegistry.register(
  {
    id: "valheim",
    displayName: "Valheim",
    initials: "V",
    status: "integration-target",
    platforms: ["windows"],
    branding: { ...gameArt("valheim"), accent: "var(--indicator)", assetStatus: "approved", steamAppId: "892970" },
  },
  {
    runtimes: [
      { id: "base-valheim", name: "Valheim", kind: "base-game", status: "integrated" },
      { id: "bepinex", name: "BepInEx", kind: "framework", status: "detectable" },
    ],
    capabilities: { detection: true, validation: true, launch: true, profiles: "workspace", loadOrder: false, modManagement: false, isolation: "profile-workspace" },
    detectInstallations: valheim.discover,
    inspectInstallation: valheim.inspect,
    selectInstallationDirectory: valheim.selectDirectory,
  },
);

export type ArtVariant = "capsule" | "hero" | "logo" | "banner" | "icon";

const ART_ORDER: Record<ArtVariant, (keyof GameBranding)[]> = {
  capsule: ["capsule", "icon"],
  hero: ["hero", "banner", "capsule"],
  logo: ["logo", "banner"],
  banner: ["banner", "hero", "capsule"],
  icon: ["icon", "capsule"],
};

/** The first branding picture present for a variant, or undefined (then initials are shown). */
export function gameArtFor(game: GameDefinition, variant: ArtVariant = "icon"): string | undefined {
  for (const key of ART_ORDER[variant]) {
    const value = game.branding[key];
    if (typeof value === "string" && value !== "") return value;
  }
  return undefined;
}
