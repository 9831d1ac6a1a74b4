import { describe, expect, it } from "vitest";
import type { ConfigFileSummary, PluginEntry } from "./records";
import { newProfile } from "../../state/factories";
import type { AppState } from "../../state/schemas";
import { valheimAdapter } from "./adapter";
import {
  cfgButton,
  configFileIndex,
  isBepinexEntry,
  pluginPlace,
  pluginTitle,
  selectedConfigFile,
  shownPlugins,
  withPluginAnswers,
} from "./plugins";

const plugin = (folderName: string, name = folderName, id = folderName.toLowerCase()): PluginEntry => ({
  id,
  name,
  folderName,
});
const files = (...names: string[]): ConfigFileSummary[] =>
  names.map((fileName) => ({ fileName, generated: true, hasPackBaseline: false }));

describe("BepInEx entries", () => {
  it.each([
    [plugin("BepInEx"), true],
    [plugin(" bepinex "), true],
    [plugin("BepInEx.Core"), true],
    [plugin("Stuff", "BepInEx.core", "stuff"), true],
    [plugin("x", "y", "bepinex"), true],
    [plugin("BepInExPack"), false],
    [plugin("ValheimPlus"), false],
  ])("%j is the runtime: %s", (entry, runtime) => expect(isBepinexEntry(entry)).toBe(runtime));

  it("leaves the runtime out of the shown list", () => {
    expect(shownPlugins([plugin("BepInEx"), plugin("A-Mod")]).map((p) => p.folderName)).toEqual(["A-Mod"]);
  });
});

describe("plugin titles", () => {
  const declared = (...names: string[]) =>
    names.map((name) => ({ guid: `com.example.${name}`, name, version: "1.0.0" }));
  it.each([
    [
      "the assemblies' plugin names",
      { ...plugin("virtuaCode-TrashItems-1.2.10", "TrashItems"), plugins: declared("Trash Items Mod", "Trash Extras") },
      "Trash Items Mod, Trash Extras",
    ],
    ["the folder's name when no plugin is declared", { ...plugin("MMHOOK"), plugins: [] }, "MMHOOK"],
    ["the folder's name when the assemblies were not read", plugin("Author-Thing-1.0.0", "Thing"), "Thing"],
  ])("%s", (_name, entry, expected) => expect(pluginTitle(entry)).toBe(expected));
});

describe("plugin places", () => {
  const loose: PluginEntry = {
    id: "jotunn-dll",
    name: "Jotunn",
    folderName: "",
    fileName: "Jotunn.dll",
    plugins: [{ guid: "com.jotunn.jotunn", name: "Jotunn", version: "2.7.2" }],
  };
  it("shows a loose assembly's file and a folder's name", () => {
    expect([loose, plugin("Author-Mod-1.0.0")].map(pluginPlace)).toEqual(["Jotunn.dll", "Author-Mod-1.0.0"]);
    expect(pluginTitle(loose)).toBe("Jotunn");
  });
  it("matches a loose assembly's configuration file by its plugin's GUID", () => {
    expect(configFileIndex(files("com.jotunn.jotunn.cfg", "other.cfg"))(loose)).toEqual(["com.jotunn.jotunn.cfg"]);
  });
});

describe("configuration match", () => {
  const list = files(
    "BepInEx.cfg",
    "com.maker.valheimplus.cfg",
    "valheim_plus.cfg",
    "ValheimPlusExtra.cfg",
    "other.cfg",
  );
  it.each([
    [
      "equal beats prefix beats contains, then by name",
      plugin("ValheimPlus"),
      ["valheim_plus.cfg", "ValheimPlusExtra.cfg", "com.maker.valheimplus.cfg"],
    ],
    ["only the runtime's file matches: none", plugin("BepInEx-Extras", "Extras", "bepinex"), []],
    ["keys shorter than three are dropped", plugin("ab", "a-b", "ab"), []],
    ["a final .cfg of the plugin name is ignored", plugin("other.cfg", "x", "x"), ["other.cfg"]],
  ])("%s", (_name, entry, expected) => expect(configFileIndex(list)(entry)).toEqual(expected));

  it("matches the GUIDs and names the folder's assemblies give", () => {
    const trash = {
      ...plugin("virtuaCode-TrashItems-1.2.10", "TrashItems"),
      plugins: [{ guid: "com.virtuacode.valheim.trashitems", name: "Trash Items Mod", version: "1.2.10" }],
    };
    expect(configFileIndex(files("com.virtuacode.valheim.trashitems.cfg", "other.cfg"))(trash)).toEqual([
      "com.virtuacode.valheim.trashitems.cfg",
    ]);
  });

  it("never lists BepInEx.cfg for a plugin named after BepInEx", () => {
    expect(configFileIndex(files("BepInEx.cfg"))(plugin("BepInExConfigManager"))).toEqual([]);
  });

  it("answers every plugin's files from one index, the same list each time a plugin asks", () => {
    const filesOf = configFileIndex(files("coolmod.cfg", "other.cfg"));
    const coolMod = plugin("CoolMod");
    const first = filesOf(coolMod);
    expect(first).toEqual(["coolmod.cfg"]);
    expect(filesOf(plugin("Other"))).toEqual(["other.cfg"]);
    expect(filesOf(coolMod)).toBe(first);
  });
});

describe("selected configuration file", () => {
  it.each([
    [files("BepInEx.cfg", "a.cfg"), "BepInEx.cfg", "BepInEx.cfg"],
    [files("BepInEx.cfg", "a.cfg"), "gone.cfg", "a.cfg"],
    [files("BepInEx.cfg", "a.cfg"), null, "a.cfg"],
    [files("BepInEx.cfg"), null, "BepInEx.cfg"],
    [files(), "a.cfg", null],
  ])("case %#", (list, picked, expected) => expect(selectedConfigFile(list, picked)).toBe(expected));
});

describe("texts", () => {
  it.each([
    [1, ".cfg", "Open 1 configuration file", "Open Cool Mod .cfg"],
    [3, ".cfg (3)", "Open 3 configuration files", "Open Cool Mod .cfg, 3 files"],
  ])("%i files", (count, label, tooltip, name) =>
    expect(cfgButton(count, "Cool Mod")).toEqual({ label, tooltip, name }),
  );
});

describe("state poller edit", () => {
  const modded = newProfile("valheim", "Modded", valheimAdapter.profileSeed("bepinex"));
  const plain = newProfile("valheim", "Plain", valheimAdapter.profileSeed("vanilla"));
  const doc = { profiles: [modded, plain] } as unknown as AppState;

  it("stores answered ids in order as mods and load order", () => {
    const next = withPluginAnswers(doc, new Map([[modded.id, [plugin("B"), plugin("A")]]]));
    const [profile] = next.profiles;
    if (!profile) throw new Error("no profile");
    expect(profile.mods).toEqual([
      { packageId: "b", versionId: "local" },
      { packageId: "a", versionId: "local" },
    ]);
    expect(profile.loadOrder).toEqual(["b", "a"]);
  });

  it("answers the same document when nothing differs, and counts a new order as a change", () => {
    const once = withPluginAnswers(doc, new Map([[modded.id, [plugin("A"), plugin("B")]]]));
    expect(withPluginAnswers(once, new Map([[modded.id, [plugin("A"), plugin("B")]]]))).toBe(once);
    expect(withPluginAnswers(once, new Map([[modded.id, [plugin("B"), plugin("A")]]]))).not.toBe(once);
  });

  it("leaves profiles without an answer and default profiles alone", () => {
    expect(withPluginAnswers(doc, new Map([[plain.id, [plugin("A")]]]))).toBe(doc);
  });
});
