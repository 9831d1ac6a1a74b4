import * as kenshi from "./commands";
import { kenshiCommands } from "./commands";
import type { GameAdapter } from "../../context/games";
import { PLAIN_SEED } from "../../state/factories";
import { gameArt } from "../artPaths";
import { InstalledModsList } from "./InstalledModsList";
import { KenshiProfileView } from "./KenshiProfileView";
import { KenshiRunningSession } from "./KenshiRunningSession";
import { useKenshiGameSession } from "./kenshiGameSession";
import { KenshiRuntimeSections } from "./runtime/KenshiRuntimeSections";
import { ReKenshiCatalogProvider } from "./runtime/ReKenshiCatalogContext";
import { useKenshiModsSync } from "./useKenshiModsSync";
import { useKenshiPackInstall } from "./useKenshiPackInstall";

export const kenshiAdapter: GameAdapter = {
  commands: kenshiCommands,
  game: {
    id: "kenshi",
    displayName: "Kenshi",
    initials: "K",
    branding: gameArt("kenshi"),
  },
  runtimes: [
    { id: "base-kenshi", name: "Kenshi", kind: "base-game" },
    { id: "re-kenshi", name: "RE_Kenshi", kind: "framework" },
    { id: "kenshi-lua", name: "KenshiLua", kind: "framework" },
  ],
  capabilities: {
    profiles: "draft-only",
    modManagement: true,
  },
  detectInstallations: kenshi.discover,
  inspectInstallation: (path) => kenshi.inspect({ path }),
  selectInstallationDirectory: () => kenshi.selectDirectory(),

  vanillaLabel: "Vanilla Kenshi",
  runtimeOptions: [
    { value: "vanilla", label: "None - Vanilla Kenshi" },
    { value: "re-kenshi", label: "RE_Kenshi" },
    { value: "kenshi-lua", label: "KenshiLua - planned", disabled: true },
  ],
  profileSeed: (runtime) => ({
    ...PLAIN_SEED,
    runtimes: runtime === "re-kenshi" ? [{ runtimeId: "re-kenshi", versionRequirement: "latest-compatible" }] : [],
  }),
  runtimeHelp: (runtime) => {
    const reKenshi = runtime === "vanilla" ? "Play turns RE_Kenshi off" : "Play turns RE_Kenshi on (when installed)";
    return `${reKenshi} and enables only this profile’s mods. Install pack from folder can create the profile from a pack folder.`;
  },
  texts: {
    profilesAtPlay: "Kenshi Play applies each profile’s mod list and RE_Kenshi setting before launch.",
    profilesNotice: "Create a profile, add mods, then Play. Install pack from folder is on New profile.",
    noProfiles: "Create a named profile for one mod setup. Pack and runtime requirements will stay with that profile.",
    firstProfile: "A profile keeps one mod setup, its enable list, and the runtime it needs together.",
    deletes: ". Kenshi profiles store their mod list only; folders in the shared Kenshi install stay on disk.",
  },
  packFromEmpty: null,
  // Kenshi plays always carry "vanilla": the mode tells nothing, the mod count does.
  namesVanillaPlays: false,

  useModsSync: useKenshiModsSync,
  useSession: useKenshiGameSession,
  usePackInstall: useKenshiPackInstall,

  ProfileView: KenshiProfileView,
  RuntimeSections: KenshiRuntimeSections,
  RunningSession: KenshiRunningSession,
  WorkspaceProvider: ReKenshiCatalogProvider,
  ModsView: InstalledModsList,
};
