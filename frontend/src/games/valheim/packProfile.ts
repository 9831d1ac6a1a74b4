import { type BuildPin, pinFields } from "../../state/factories";
import { type Profile, profileSchema } from "../../state/schemas";
import { timestampNow } from "../../state/timestamp";

/** A profile made from an imported Valheim pack. */
export function newPackProfile(
  name: string,
  packId: string,
  profileId: string,
  modIds: string[],
  pin?: BuildPin,
): Profile {
  return profileSchema.parse({
    id: profileId,
    gameId: "valheim",
    name,
    createdAt: timestampNow(),
    status: "draft",
    installationId: null,
    ...pinFields(pin),
    mods: modIds.map((packageId) => ({ packageId, versionId: "local" })),
    loadOrder: [...modIds],
    runtimes: [{ runtimeId: "bepinex", versionRequirement: "local" }],
    launch: { targetId: "valheim", arguments: [] },
    settings: { packId, isolated: true },
  });
}
