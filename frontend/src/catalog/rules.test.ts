import { describe, expect, it } from "vitest";
import { mergeBrowseItems } from "./merge";
import type { BrowseItem, CatalogEntry, Project } from "./records";
import { searchItems } from "./search";

const entry = (fields: Partial<CatalogEntry>): CatalogEntry => ({
  id: "e",
  gameId: "valheim",
  kind: "mod",
  name: "Mod",
  version: "",
  summary: "",
  releaseObjectKey: "k.zip",
  contentSha256: null,
  ...fields,
});
const project = (fields: Partial<Project>): Project => ({
  id: "p",
  slug: "",
  name: "Mod",
  summary: "",
  gameId: "valheim",
  kind: "mod",
  iconUrl: "https://i/p.png",
  coverUrl: null,
  listingImageUrl: null,
  href: "",
  version: "",
  ...fields,
});

describe("merge", () => {
  it("joins by game, kind and name ignoring case and spaces; the later entry wins", () => {
    const items = mergeBrowseItems(
      [project({ id: "p1", name: "Better Archery", shortSummary: "short", version: "0.9" })],
      [
        entry({ id: "e-old", name: " better archery ", releaseObjectKey: "old.zip" }),
        entry({ id: "e-new", name: "BETTER ARCHERY", releaseObjectKey: "new.zip", version: "1.2" }),
      ],
    );
    expect(items).toEqual([
      {
        id: "e-new",
        gameId: "valheim",
        kind: "mod",
        name: "Better Archery",
        version: "1.2",
        summary: "short",
        releaseObjectKey: "new.zip",
        contentSha256: null,
        iconUrl: "https://i/p.png",
        projectId: "p1",
      },
    ]);
  });

  it("keeps unmatched projects and entries, leaves out tool projects, and sorts by name", () => {
    const items = mergeBrowseItems(
      [
        project({ id: "pz", name: "Zeta", summary: "project summary" }),
        project({ id: "pt", name: "Tool", kind: "tool" }),
        project({ id: "pk", name: "Alpha", kind: "pack" }),
      ],
      [
        entry({ id: "em", name: "Middle", summary: "entry summary" }),
        entry({ id: "et", name: "Tool", kind: "tool" }),
        entry({ id: "ea", name: "Alpha", kind: "mod" }),
      ],
    );
    expect(items.map((item) => [item.name, item.kind, item.id, item.iconUrl === null])).toEqual([
      ["Alpha", "pack", "pk", false],
      ["Alpha", "mod", "ea", true],
      ["Middle", "mod", "em", true],
      ["Tool", "tool", "et", true],
      ["Zeta", "mod", "pz", false],
    ]);
    expect(items.find((item) => item.id === "pz")).toMatchObject({
      summary: "project summary",
      releaseObjectKey: "",
      contentSha256: null,
    });
  });
});

describe("search", () => {
  const items: BrowseItem[] = [
    { ...entry({ id: "1", name: "Smörgåsbord", summary: "" }), iconUrl: null },
    { ...entry({ id: "2", name: "Plain", summary: "Adds CRÈME", version: "2.0-beta" }), iconUrl: null },
    { ...entry({ id: "3", name: "Packed", kind: "pack" }), iconUrl: null },
    { ...entry({ id: "4", name: "Kenshi thing", gameId: "kenshi" }), iconUrl: null },
  ];
  it.each<[string, string | null, string, string[] | null, string[]]>([
    ["o finds ö", "mod", "smorgas", null, ["1"]],
    ["matches summaries without marks", "mod", "creme", null, ["2"]],
    ["matches versions", "mod", "BETA", null, ["2"]],
    ["a blank query keeps the kind", "mod", "   ", null, ["1", "2", "4"]],
    ["filters by game", "mod", "", ["kenshi"], ["4"]],
    ["filters by kind", "pack", "", null, ["3"]],
    ["no kind keeps all", null, "", ["valheim"], ["1", "2", "3"]],
  ])("%s", (_, kind, query, games, expected) => {
    expect(searchItems(items, kind as BrowseItem["kind"] | null, query, games).map((item) => item.id)).toEqual(
      expected,
    );
  });
});
