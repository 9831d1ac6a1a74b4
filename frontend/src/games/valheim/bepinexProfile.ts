import type { Profile } from "../../state/schemas";

/** A Valheim profile that runs BepInEx: its mods, configuration and folder are its own. */
export const isBepinexProfile = (profile: Profile): boolean =>
  profile.gameId === "valheim" && profile.runtimes.some((runtime) => runtime.runtimeId === "bepinex");
