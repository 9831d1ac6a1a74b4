import { describe, expect, it } from "vitest";
import { readCatalogEntries } from "./entries";
import { normaliseListing, readListingBySlug, readListings } from "./listings";
import { readProjects } from "./projects";
import { type StandIn, standInCatalog } from "./testFetch";

const ENTRIES = "/rest/v1/catalog_entries";
const LISTINGS = "/api/discover/listings";
const FILE = "/discover-listings.json";
const PROJECTS = "/api/discover/projects";
const BY_SLUG = "/api/discover/listings/valheim/jotunn";

const hex = "cd".repeat(32);
const row = (fields: Record<string, unknown>) => ({
  id: "e1",
  game_id: "valheim",
  kind: "mod",
  name: "Mod",
  release_object_key: "valheim/mod.zip",
  ...fields,
});
const listing = (fields: Record<string, unknown> = {}) => ({
  id: "l1",
  gameId: "valheim",
  slug: "jotunn",
  name: "Jotunn",
  kind: "tool",
  ...fields,
});

const failures: [string, StandIn, string][] = [
  ["404", { status: 404, body: { error: "missing" } }, "error"],
  ["403", { status: 403, body: { error: "denied" } }, "error"],
  ["503", { status: 503, body: "busy" }, "error"],
  ["non-JSON", { status: 200, body: "<html>" }, "error"],
  ["unreachable", "unreachable", "offline"],
];

describe("catalog entries", () => {
  it("sends the exact query and headers", async () => {
    const { context, requests } = standInCatalog({ [ENTRIES]: { status: 200, body: [] } });
    await readCatalogEntries(context, "valheim");
    expect(requests).toEqual([
      {
        url: "https://db.example/rest/v1/catalog_entries?select=id%2Cgame_id%2Ckind%2Cname%2Cversion%2Csummary%2Crelease_object_key%2Ccontent_sha256&visibility=eq.published&order=name.asc&game_id=eq.valheim",
        headers: {
          apikey: context.config.publishableKey,
          Authorization: `Bearer ${context.config.publishableKey}`,
          Accept: "application/json",
        },
      },
    ]);
  });

  it.each([
    ...failures,
    ["an object instead of a list", { status: 200, body: { rows: [] } }, "error"] as [string, StandIn, string],
  ])("answers %s with its reason", async (_, answer, reason) => {
    const { context } = standInCatalog({ [ENTRIES]: answer });
    expect(await readCatalogEntries(context)).toEqual({ ok: false, reason, entries: [] });
  });

  it.each([{ databaseOrigin: "" }, { publishableKey: "" }])("is unconfigured without %o", async (config) => {
    const { context, requests } = standInCatalog({}, config);
    expect((await readCatalogEntries(context)).reason).toBe("unconfigured");
    expect(requests).toEqual([]);
  });

  it("keeps only rows with a safe key, published, of a known kind, with id and name", async () => {
    const rows = [
      row({ id: "ok", content_sha256: ` ${hex.toUpperCase()} `, game_id: 7 }),
      row({ id: "short-digest", content_sha256: hex.slice(1) }),
      row({ id: "dots", release_object_key: "a/../b.zip" }),
      row({ id: "slash", release_object_key: "/a.zip" }),
      row({ id: "double", release_object_key: "a//b.zip" }),
      row({ id: "backslash", release_object_key: "a\\b.zip" }),
      row({ id: "draft", visibility: "draft" }),
      row({ id: "theme", kind: "theme" }),
      row({ id: 5 }),
      row({ id: "no-name", name: null }),
    ];
    const { context } = standInCatalog({ [ENTRIES]: { status: 200, body: rows } });
    const answer = await readCatalogEntries(context);
    expect(answer.entries.map((entry) => [entry.id, entry.gameId, entry.contentSha256])).toEqual([
      ["ok", "7", hex],
      ["short-digest", "valheim", null],
    ]);
    expect(answer.entries[0]).toMatchObject({ version: "", summary: "" });
  });
});

describe("listings", () => {
  it("asks the API with its query and filters by game and kind", async () => {
    const body = {
      listings: [listing(), listing({ id: "l2", kind: "mod" }), listing({ id: "l3", gameId: "kenshi" }), { id: "bad" }],
    };
    const { context, requests } = standInCatalog({ [LISTINGS]: { status: 200, body } });
    const answer = await readListings(context, "valheim", "tool");
    expect(requests.map((r) => r.url)).toEqual([
      "https://maker.example/api/discover/listings?gameId=valheim&kind=tool",
    ]);
    expect(answer.listings.map((l) => l.id)).toEqual(["l1"]);
  });

  it("falls back to the published file", async () => {
    const { context, requests } = standInCatalog({
      [LISTINGS]: { status: 503, body: "" },
      [FILE]: { status: 200, body: { listings: [listing()] } },
    });
    expect((await readListings(context)).listings).toHaveLength(1);
    expect(requests.map((r) => r.url)).toEqual([
      "https://maker.example/api/discover/listings",
      "https://maker.example/discover-listings.json",
    ]);
  });

  it.each<[string, StandIn, StandIn, string]>([
    ["API unreachable, file 404", "unreachable", { status: 404, body: "" }, "error"],
    ["both unreachable", "unreachable", "unreachable", "offline"],
    ["API 403, file unreachable", { status: 403, body: "" }, "unreachable", "error"],
  ])("%s gives %s", async (_, api, file, reason) => {
    const { context } = standInCatalog({ [LISTINGS]: api, [FILE]: file });
    expect(await readListings(context)).toEqual({ ok: false, reason, listings: [] });
  });

  it("reads a successful answer that is not JSON as no listings", async () => {
    const { context } = standInCatalog({ [LISTINGS]: { status: 200, body: "<html>" } });
    expect(await readListings(context)).toEqual({ ok: true, reason: "ok", listings: [] });
  });

  it("fills defaults and keeps only well-formed gallery and version items", () => {
    const normalised = normaliseListing(
      listing({
        tags: ["a", 2, null],
        gallery: [{ src: "https://i/1.png" }, { alt: "x" }, "s"],
        versions: [{ version: "1.0", sizeBytes: 3 }, { note: "x" }],
        extra: 1,
      }),
    );
    expect(normalised).toMatchObject({ tags: ["a", "2"], loaders: [], descriptionMarkdown: "", extra: 1 });
    expect(normalised?.gallery).toEqual([{ src: "https://i/1.png", alt: "", caption: "" }]);
    expect(normalised?.versions).toEqual([
      {
        version: "1.0",
        channel: "",
        releasedAt: "",
        note: "",
        downloadUrl: "",
        releaseObjectKey: "",
        contentSha256: null,
        sizeBytes: 3,
      },
    ]);
  });
});

describe("listing by slug", () => {
  const file = { status: 200, body: { listings: [listing()] } } as const;
  it.each<[string, StandIn, StandIn, string]>([
    ["a valid answer", { status: 200, body: { listing: listing() } }, "unreachable", "ok"],
    ["an invalid listing", { status: 200, body: { listing: { id: "x" } } }, file, "error"],
    ["non-JSON", { status: 200, body: "<html>" }, file, "error"],
    ["503 (no fallback)", { status: 503, body: "" }, file, "error"],
    ["403 (falls back)", { status: 403, body: "" }, file, "ok"],
    ["404 (falls back)", { status: 404, body: "" }, file, "ok"],
    ["unreachable (falls back)", "unreachable", file, "ok"],
    [
      "404 with the slug missing from the file",
      { status: 404, body: "" },
      { status: 200, body: { listings: [] } },
      "not_found",
    ],
    ["404 with the fallback unreachable", { status: 404, body: "" }, "unreachable", "offline"],
    ["unreachable everywhere", "unreachable", "unreachable", "offline"],
  ])("%s gives %s", async (_, direct, fallback, reason) => {
    const { context } = standInCatalog({ [BY_SLUG]: direct, [LISTINGS]: fallback, [FILE]: fallback });
    const answer = await readListingBySlug(context, "valheim", "jotunn");
    expect(answer.reason).toBe(reason);
    expect(answer.ok).toBe(reason === "ok");
  });

  it("encodes the game and slug and needs both", async () => {
    const { context, requests } = standInCatalog({});
    await readListingBySlug(context, "val heim", "a/b");
    expect(requests[0]?.url).toBe("https://maker.example/api/discover/listings/val%20heim/a%2Fb");
    expect((await readListingBySlug(context, "", "x")).reason).toBe("unconfigured");
  });
});

describe("projects", () => {
  it.each(failures)("answers %s with its reason", async (_, answer, reason) => {
    const { context } = standInCatalog({ [PROJECTS]: answer });
    expect(await readProjects(context, "valheim")).toEqual({ ok: false, reason, projects: [] });
  });

  it("resolves addresses and drops incomplete projects", async () => {
    const projects = [
      { id: "p1", name: "One", kind: "mod", gameId: "valheim", iconUrl: "/icons/one.png", coverUrl: "https://c/1.png" },
      {
        id: "p 2",
        name: "Two",
        kind: "pack",
        gameId: "valheim",
        listingImageUrl: " HTTPS://x/2.png ",
        href: "relative",
      },
      { id: "p3", name: "Three", kind: "theme", gameId: "valheim" },
      { id: "p4", name: "Four", kind: "mod", gameId: "" },
    ];
    const { context, requests } = standInCatalog({ [PROJECTS]: { status: 200, body: { projects } } });
    const answer = await readProjects(context, "valheim", "mod");
    expect(requests[0]?.url).toBe("https://maker.example/api/discover/projects?gameId=valheim&kind=mod");
    expect(answer.projects.map((p) => [p.id, p.iconUrl, p.href])).toEqual([
      ["p1", "https://maker.example/icons/one.png", "https://maker.example/project/?id=p1"],
      ["p 2", "HTTPS://x/2.png", "relative"],
    ]);
  });
});
