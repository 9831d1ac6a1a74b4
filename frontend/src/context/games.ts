import type { ComponentType, ReactNode } from "react";
import type { CommandTable } from "../bridge/commandTable";
import type { CommandResult, PageError } from "../bridge/errors";
import type { ProfileSeed } from "../state/factories";
import type { Inspection } from "../state/inspection";
import type { Profile } from "../state/schemas";
import type { StateStoreView } from "../state/useStateStore";

export interface GameBranding {
  icon?: string;
  capsule?: string;
  hero?: string;
  logo?: string;
  banner?: string;
}

export interface GameDefinition {
  id: string;
  displayName: string;
  initials: string;
  branding: GameBranding;
}

export interface GameRuntime {
  id: string;
  name: string;
  kind: "base-game" | "framework";
}

/** "vanilla", or a runtime one of the game's runtime options offers. */
export type RuntimeChoice = string;

export interface RuntimeOption {
  value: string;
  label: string;
  disabled?: boolean;
}

/** A game's launches and running sessions, as the shared views use them. */
export interface GameSession {
  launching: boolean;
  /** Whether a session of the game runs now. */
  live: boolean;
  isRunning(profileId: string): boolean;
  launch(installationPath: string, profile: Profile): Promise<boolean>;
}

/** The creation form's "Install pack from folder" for one game. */
export interface PackInstall {
  running: boolean;
  /** Answers a form error, or null. */
  install(name: string, runtime: RuntimeChoice, templateId: string): Promise<string | null>;
  /** Shown under the form while the pack is copied. */
  progress?: ReactNode;
}

/** A game whose profiles keep a picture file of their own beside the template choice. */
export interface ProfilePictures {
  read(profileId: string): Promise<CommandResult<unknown>>;
  /** Null when written or not possible here. */
  write(profileId: string, templateId: string): Promise<PageError | null>;
}

/** Everything that differs per game; shared views ask the game's adapter instead of testing its id. */
export interface GameAdapter {
  game: GameDefinition;
  /** The game's own commands (games/<game>/commands.ts), joined with the application's in the registry. */
  commands: CommandTable;
  runtimes: GameRuntime[];
  capabilities: {
    profiles: "draft-only" | "workspace" | "none";
    /** Mods installed once for the game and enabled per profile (its own "Mods" tab). */
    modManagement: boolean;
  };
  detectInstallations: () => Promise<CommandResult<Inspection[]>>;
  inspectInstallation: (path: string) => Promise<CommandResult<Inspection>>;
  selectInstallationDirectory: () => Promise<CommandResult<string | null>>;

  /** The runtime a profile that runs no framework is said to run. */
  vanillaLabel: string;
  runtimeOptions: RuntimeOption[];
  /** What a new profile holds for the runtime chosen. */
  profileSeed(runtime: RuntimeChoice): ProfileSeed;
  runtimeHelp(runtime: string): string;
  texts: {
    /** The "Profiles" tab's notice. */
    profilesNotice: string;
    /** The "Profiles" tab's empty library. */
    noProfiles: string;
    /** The "Overview" tab before the first profile. */
    firstProfile: string;
    /** The delete dialog's ending: what goes with a profile. */
    deletes: string;
    /** Settings' "Application data": what the game's profiles do with the game. */
    profilesAtPlay: string;
  };
  /** Whether the empty library offers "Install pack from folder" (with the framework runtime). */
  packFromEmpty: RuntimeChoice | null;
  /** Whether a recent play's launch mode is worth naming ("Vanilla") instead of the mod count. */
  namesVanillaPlays: boolean;
  pictures?: ProfilePictures;
  /** A profile's own folder, which "Open folder" shows when the profile has one. */
  profileFolder?: { has(profile: Profile): boolean; open(profileId: string): Promise<CommandResult<unknown>> };
  /** Makes a freshly created profile's files; an error to show, or null. */
  prepareProfile?(profileId: string, runtime: RuntimeChoice): Promise<PageError | null>;

  /** Keeps the stored profiles' mod lists in step with the disk while the page runs. */
  useModsSync(store: StateStoreView): void;
  /** Polls the game's session while active and starts launches. */
  useSession(setError: StateStoreView["setError"], active: boolean): GameSession;
  usePackInstall(onDone: () => void): PackInstall;

  ProfileView: ComponentType<{ profile: Profile }>;
  /** The "Runtimes" tab's sections after the base game. */
  RuntimeSections: ComponentType;
  /** The Play page's card for the running session. */
  RunningSession: ComponentType<{ session: GameSession }>;
  /** The Play page's notice, when one of the recent plays needs it. */
  PlayNotice?: { needed(profile: Profile): boolean; View: ComponentType };
  /** Wraps the game's workspace (state kept while it is shown). */
  WorkspaceProvider?: ComponentType<{ children: ReactNode }>;
  /** The game's shared "Mods" tab, when it manages mods. */
  ModsView?: ComponentType;
}

const GAME_ID = /^[a-z0-9-]+$/;

export class GameRegistry {
  private readonly entries: GameAdapter[] = [];

  constructor(adapters: readonly GameAdapter[] = []) {
    for (const adapter of adapters) this.register(adapter);
  }

  register(adapter: GameAdapter): void {
    const { id } = adapter.game;
    if (!GAME_ID.test(id)) throw new Error(`Invalid game id: ${id}`);
    if (this.game(id)) throw new Error(`Game already registered: ${id}`);
    this.entries.push(adapter);
  }

  adapters(): readonly GameAdapter[] {
    return this.entries;
  }

  games(): GameDefinition[] {
    return this.entries.map((entry) => entry.game);
  }

  /** The games' names as a sentence says them: "A", "A and B", "A, B and C". */
  namesInText(games: readonly GameDefinition[] = this.games()): string {
    const names = games.map((game) => game.displayName);
    return names.length < 2 ? (names[0] ?? "") : `${names.slice(0, -1).join(", ")} and ${names.at(-1)}`;
  }

  game(id: string): GameDefinition | undefined {
    return this.adapter(id)?.game;
  }

  adapter(id: string): GameAdapter | undefined {
    return this.entries.find((entry) => entry.game.id === id);
  }
}

/** Whether a game's adapter lets it hold profiles. */
export function supportsProfiles(adapter: GameAdapter | undefined): boolean {
  return adapter?.capabilities.profiles === "draft-only" || adapter?.capabilities.profiles === "workspace";
}

/**
 * Runs one hook of every registered game, in registration order. The list is fixed once the page
 * starts, so each render calls the same hooks in the same order.
 */
export function useEachGame<A extends unknown[], T>(
  registry: GameRegistry,
  pick: (adapter: GameAdapter) => (...args: A) => T,
  ...args: A
): T[] {
  return registry.adapters().map((adapter) => pick(adapter)(...args));
}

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
