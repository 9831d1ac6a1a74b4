import { describe, expect, it } from "vitest";
import { newProfile } from "./factories";

describe("new profiles", () => {
  it.each([
    ["valheim", "bepinex", [{ runtimeId: "bepinex", versionRequirement: "local" }], "valheim", { isolated: true }],
    ["valheim", "vanilla", [], "valheim", {}],
    ["kenshi", "re-kenshi", [{ runtimeId: "re-kenshi", versionRequirement: "latest-compatible" }], null, {}],
    ["kenshi", "vanilla", [], null, {}],
  ] as const)("%s with %s", (gameId, runtime, runtimes, targetId, settings) => {
    const profile = newProfile(gameId, "  Name  ", runtime);
    expect(profile).toMatchObject({
      gameId,
      name: "Name",
      status: "draft",
      installationId: null,
      mods: [],
      loadOrder: [],
      runtimes,
      settings,
    });
    expect(profile.launch).toEqual({ targetId, arguments: [] });
    expect(profile.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(profile.createdAt).toMatch(/\.\d{3}Z$/);
  });

  it("carries the picture template and the build pin", () => {
    const profile = newProfile("valheim", "Pinned", "bepinex", "snow-peak", {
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
