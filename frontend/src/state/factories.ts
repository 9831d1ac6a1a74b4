import { type Profile, profileSchema } from "./schemas";
import { timestampNow } from "./timestamp";

export type RuntimeChoice = "vanilla" | "bepinex" | "re-kenshi";

/** The game build a profile was made for. */
export interface BuildPin {
  steamBuildId?: string;
  productVersion?: string;
}

/** A pin's fields as a profile record holds them: only those the pin has. */
export function pinFields(pin?: BuildPin) {
  return {
    ...(pin?.steamBuildId !== undefined ? { steamBuildId: pin.steamBuildId } : {}),
    ...(pin?.productVersion !== undefined ? { productVersion: pin.productVersion } : {}),
  };
}

const RUNTIMES: Record<string, Partial<Record<RuntimeChoice, Profile["runtimes"]>>> = {
  kenshi: { "re-kenshi": [{ runtimeId: "re-kenshi", versionRequirement: "latest-compatible" }] },
  valheim: { bepinex: [{ runtimeId: "bepinex", versionRequirement: "local" }] },
};

/** A new profile record; throws when the result breaks the rules (a blank or too long name). */
export function newProfile(
  gameId: string,
  name: string,
  runtime: RuntimeChoice = "vanilla",
  artTemplateId?: string,
  pin?: BuildPin,
  id: string = crypto.randomUUID(),
): Profile {
  const settings: Profile["settings"] = {};
  if (gameId === "valheim" && runtime === "bepinex") settings.isolated = true;
  if (artTemplateId !== undefined) settings.artTemplateId = artTemplateId;
  return profileSchema.parse({
    id,
    gameId,
    name,
    createdAt: timestampNow(),
    status: "draft",
    installationId: null,
    ...pinFields(pin),
    mods: [],
    loadOrder: [],
    runtimes: RUNTIMES[gameId]?.[runtime] ?? [],
    launch: { targetId: gameId === "valheim" ? "valheim" : null, arguments: [] },
    settings,
  });
}
