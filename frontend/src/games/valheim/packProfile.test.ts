import { describe, expect, it } from "vitest";
import { newPackProfile } from "./packProfile";

describe("pack profiles", () => {
  it("makes a pack profile with its mods in order", () => {
    const profile = newPackProfile("Pack", "pack-1", "profile-1", ["b", "a"]);
    expect(profile).toMatchObject({
      id: "profile-1",
      gameId: "valheim",
      mods: [
        { packageId: "b", versionId: "local" },
        { packageId: "a", versionId: "local" },
      ],
      loadOrder: ["b", "a"],
      runtimes: [{ runtimeId: "bepinex", versionRequirement: "local" }],
      launch: { targetId: "valheim", arguments: [] },
      settings: { packId: "pack-1", isolated: true },
    });
  });
});
