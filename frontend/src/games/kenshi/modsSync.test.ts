import { describe, expect, it } from "vitest";
import { newProfile } from "../../state/factories";
import type { AppState } from "../../state/schemas";
import { withModsCfgAnswers } from "./modsSync";

describe("Kenshi state poller edit", () => {
  const kenshi = newProfile("kenshi", "Walls");
  const valheim = newProfile("valheim", "Plain");
  const doc = { profiles: [kenshi, valheim] } as unknown as AppState;

  it("stores the entries in order as mods and load order", () => {
    const [profile] = withModsCfgAnswers(doc, new Map([[kenshi.id, ["b.mod", "a.mod"]]])).profiles;
    expect(profile?.mods).toEqual([
      { packageId: "b.mod", versionId: "local" },
      { packageId: "a.mod", versionId: "local" },
    ]);
    expect(profile?.loadOrder).toEqual(["b.mod", "a.mod"]);
  });

  it("answers the same document when mods and load order already match, and counts a new order as a change", () => {
    const once = withModsCfgAnswers(doc, new Map([[kenshi.id, ["a.mod", "b.mod"]]]));
    expect(withModsCfgAnswers(once, new Map([[kenshi.id, ["a.mod", "b.mod"]]]))).toBe(once);
    expect(withModsCfgAnswers(once, new Map([[kenshi.id, ["b.mod", "a.mod"]]]))).not.toBe(once);
  });

  it("rewrites a profile whose load order alone differs", () => {
    const once = withModsCfgAnswers(doc, new Map([[kenshi.id, ["a.mod"]]]));
    const drifted = { ...once, profiles: once.profiles.map((p) => (p.id === kenshi.id ? { ...p, loadOrder: [] } : p)) };
    expect(withModsCfgAnswers(drifted, new Map([[kenshi.id, ["a.mod"]]])).profiles[0]?.loadOrder).toEqual(["a.mod"]);
  });

  it("leaves profiles without an answer and other games' profiles alone", () => {
    expect(withModsCfgAnswers(doc, new Map([[valheim.id, ["a.mod"]]]))).toBe(doc);
    expect(withModsCfgAnswers(doc, new Map())).toBe(doc);
  });
});
