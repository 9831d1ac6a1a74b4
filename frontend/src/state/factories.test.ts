import { describe, expect, it } from "vitest";
import { newProfile } from "./factories";

describe("new profiles", () => {
  it("takes its runtimes, settings and launch target from the game's seed", () => {
    const seed = {
      runtimes: [{ runtimeId: "bepinex", versionRequirement: "local" }],
      settings: { isolated: true },
      launchTargetId: "valheim",
    };
    const profile = newProfile("valheim", "  Name  ", seed);
    expect(profile).toMatchObject({
      gameId: "valheim",
      name: "Name",
      status: "draft",
      installationId: null,
      mods: [],
      loadOrder: [],
      runtimes: seed.runtimes,
      settings: seed.settings,
    });
    expect(profile.launch).toEqual({ targetId: "valheim", arguments: [] });
    expect(profile.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(profile.createdAt).toMatch(/\.\d{3}Z$/);
    expect(newProfile("kenshi", "Plain")).toMatchObject({ runtimes: [], settings: {}, launch: { targetId: null } });
  });

  it("carries the picture template and the build pin", () => {
    const seed = { runtimes: [], settings: { isolated: true }, launchTargetId: "valheim" };
    const profile = newProfile("valheim", "Pinned", seed, "snow-peak", {
      steamBuildId: "123",
      productVersion: "0.218.15",
    });
    expect(profile.settings).toEqual({ isolated: true, artTemplateId: "snow-peak" });
    expect(profile.steamBuildId).toBe("123");
    expect(profile.productVersion).toBe("0.218.15");
  });

  it("throws on a name the rules refuse", () => {
    expect(() => newProfile("kenshi", "   ")).toThrow();
    expect(() => newProfile("kenshi", "x".repeat(61))).toThrow();
  });
});
