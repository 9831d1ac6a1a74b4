import { describe, expect, it } from "vitest";
import { catalogAdd, isListingInstalled } from "./catalogAdd";

describe("installed test", () => {
  const plugins = [
    { folderName: "Azumatt-AzuCraftyBoxes", name: "AzuCraftyBoxes" },
    { folderName: "ValheimPlus", name: "Valheim Plus" },
  ];
  it.each<[string, string, string, boolean]>([
    ["compact name equals a folder", "Valheim+ Plus", "", true],
    ["compact slug equals the folder", "Something", "valheim-plus", true],
    ["folder contains the listing", "AzuCraftyBoxes", "", true],
    ["a shared long word", "Crafty things", "boxes-of-azucraftyboxes-fork", true],
    ["short words do not count", "Plus Box", "", false],
    ["BepInEx itself", "BepInExPack", "bepinexpack", true],
    ["unrelated", "Jotunn", "jotunn", false],
  ])("%s", (_, name, slug, expected) => {
    expect(isListingInstalled(name, slug, plugins)).toBe(expected);
  });
});

describe("a catalog install's answer", () => {
  it.each([
    [
      { alreadyInstalled: false, kind: "runtime", pluginFolders: [] },
      { alreadyInstalled: false, runtime: "BepInEx", folders: [] },
    ],
    [
      { alreadyInstalled: true, kind: "plugins", pluginFolders: ["A"] },
      { alreadyInstalled: true, runtime: null, folders: ["A"] },
    ],
  ])("%o", (answer, added) => expect(catalogAdd(answer)).toEqual(added));
});
