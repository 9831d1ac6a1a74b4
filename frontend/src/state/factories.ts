import { type Profile, profileSchema } from "./schemas";
import { timestampNow } from "./timestamp";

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

/** What a game puts into a new profile for the runtime chosen: its runtime references, settings and launch target. */
export interface ProfileSeed {
  runtimes: Profile["runtimes"];
  settings: Profile["settings"];
  launchTargetId: string | null;
}

/** A profile that runs no framework and names no launch target. */
export const PLAIN_SEED: ProfileSeed = { runtimes: [], settings: {}, launchTargetId: null };

/** A new profile record; throws when the result breaks the rules (a blank or too long name). */
export function newProfile(
  gameId: string,
  name: string,
  seed: ProfileSeed = PLAIN_SEED,
  artTemplateId?: string,
  pin?: BuildPin,
  id: string = crypto.randomUUID(),
): Profile {
  const settings: Profile["settings"] = { ...seed.settings };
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
    runtimes: seed.runtimes,
    launch: { targetId: seed.launchTargetId, arguments: [] },
    settings,
  });
}
