import { isNativeRequired } from "../../bridge/errors";
import * as valheim from "./commands";
import { valheimCommands } from "./commands";
import type { GameAdapter, PackInstall } from "../../context/games";
import type { ProfileSeed } from "../../state/factories";
import { gameArt } from "../artPaths";
import { BepinexRuntimeSection } from "./BepinexRuntimeSection";
import { isBepinexProfile } from "./bepinexProfile";
import { prepareBepinex } from "./bepinexPreparation";
import { LaunchOptionsNotice } from "./LaunchOptionsNotice";
import { PackProgress } from "./PackProgress";
import { usePackInstall } from "./usePackInstall";
import { usePluginSync } from "./usePluginSync";
import { ValheimProfileView } from "./ValheimProfileView";
import { ValheimRunningSession } from "./ValheimRunningSession";
import { useValheimGameSession } from "./valheimSession";
import { launchModeOf } from "./useValheimSession";
import { writeTemplatePicture } from "./writePicture";

function useValheimPackInstall(onDone: () => void): PackInstall {
  const pack = usePackInstall(onDone);
  return {
    running: pack.running,
    install: (name) => pack.install(name),
    progress: pack.progress && <PackProgress step={pack.progress.step} startedAt={pack.progress.startedAt} />,
  };
}

export const valheimAdapter: GameAdapter = {
  commands: valheimCommands,
  game: {
    id: "valheim",
    displayName: "Valheim",
    initials: "V",
    branding: gameArt("valheim"),
  },
  runtimes: [
    { id: "base-valheim", name: "Valheim", kind: "base-game" },
    { id: "bepinex", name: "BepInEx", kind: "framework" },
  ],
  capabilities: {
    profiles: "workspace",
    modManagement: false,
  },
  detectInstallations: valheim.discover,
  inspectInstallation: (path) => valheim.inspect({ path }),
  selectInstallationDirectory: valheim.selectDirectory,

  vanillaLabel: "Default Valheim",
  runtimeOptions: [
    { value: "vanilla", label: "Default Valheim" },
    { value: "bepinex", label: "BepInEx" },
  ],
  profileSeed: (runtime): ProfileSeed => ({
    runtimes: runtime === "bepinex" ? [{ runtimeId: "bepinex", versionRequirement: "local" }] : [],
    settings: runtime === "bepinex" ? { isolated: true } : {},
    launchTargetId: "valheim",
  }),
  runtimeHelp: (runtime) =>
    runtime === "bepinex"
      ? "BepInEx is required for Valheim mods. Create empty and use + Add mods, or Install pack from folder to copy plugins and config into this profile."
      : "Launches Valheim without BepInEx mods.",
  texts: {
    profilesAtPlay: "Valheim profiles keep their own mod folders.",
    profilesNotice: "Create a BepInEx profile, add mods, then Play. Install pack from folder is on New profile.",
    noProfiles:
      "Connect Valheim on this PC, then install a local pack from folder or create a BepInEx profile (seeded from the pinned local BepInEx package). Packs copy plugins, nested deps, and config into the profile's own workspace in Tallowbox's data folder, not the Steam game folder.",
    firstProfile:
      "A profile keeps one BepInEx mod setup and its config together. Packs are a set of plugins (including library deps such as Jötunn), not a load-order list.",
    deletes: " and delete its mods, config, and runtime files for this profile.",
  },
  packFromEmpty: "bepinex",
  namesVanillaPlays: true,
  pictures: { read: (profileId) => valheim.readProfileArt({ profileId }), write: writeTemplatePicture },
  profileFolder: { has: isBepinexProfile, open: (profileId) => valheim.openProfileFolder({ profileId }) },
  prepareProfile: async (profileId, runtime) => {
    if (runtime !== "bepinex") return null;
    const prepared = await prepareBepinex(profileId);
    return prepared.ok || isNativeRequired(prepared) ? null : prepared.error;
  },

  useModsSync: usePluginSync,
  useSession: useValheimGameSession,
  usePackInstall: useValheimPackInstall,

  ProfileView: ValheimProfileView,
  RuntimeSections: BepinexRuntimeSection,
  RunningSession: ValheimRunningSession,
  PlayNotice: { needed: (profile) => launchModeOf(profile) === "profile", View: LaunchOptionsNotice },
};
