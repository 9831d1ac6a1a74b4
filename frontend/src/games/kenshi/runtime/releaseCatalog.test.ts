import { describe, expect, it } from "vitest";
import type { CatalogEntry } from "../../../catalog/records";
import {
  buildHostedCatalog,
  compareVersions,
  HOSTED_CATALOG_SOURCE,
  installerFolder,
  listedReleases,
  matchesGameVersion,
  releaseAction,
  releaseLine,
  type RuntimeCatalog,
  type RuntimeRelease,
  sizeText,
  sortNewestFirst,
  withNativeCacheStates,
} from "./releaseCatalog";

const DIGEST = "a".repeat(64);
const places = {
  storageBase: "https://releases.example",
  makerOrigin: "https://maker.example/",
  now: "2026-12-14T10:00:00.000Z",
};

const entry = (name: string, version: string, change: Partial<CatalogEntry> = {}): CatalogEntry => ({
  id: `${name}-${version}`,
  gameId: "kenshi",
  kind: "tool",
  name,
  version,
  summary: "",
  releaseObjectKey: `kenshi/tools/re-kenshi-${version}.zip`,
  contentSha256: DIGEST,
  ...change,
});

const release = (version: string, change: Partial<RuntimeRelease> = {}): RuntimeRelease => ({
  version,
  tagName: `v${version}`,
  publishedAt: "",
  pageUrl: "",
  prerelease: false,
  supportedGameVersions: ["1.0.65", "1.0.68"],
  asset: { name: `RE_Kenshi_v${version}.zip`, downloadUrl: "https://x/y.zip", size: 8 * 1024 * 1024, sha256: DIGEST },
  cacheState: "not-cached",
  ...change,
});

const catalog = (releases: RuntimeRelease[]): RuntimeCatalog => ({
  schemaVersion: 1,
  source: "s",
  refreshedAt: "",
  releases,
});
const versions = (releases: RuntimeRelease[]) => releases.map((r) => r.version);

describe("hosted RE_Kenshi catalog", () => {
  it("keeps RE_Kenshi tools of Kenshi, newest first, as 8 MiB releases of the storage", () => {
    const built = buildHostedCatalog(
      [
        entry(" RE_Kenshi ", "v0.3.5"),
        entry("re-kenshi", "0.3.10"),
        entry("ReKenshi", "V0.2.9"),
        entry("RE_Kenshi", "0.4.0", { kind: "mod" }),
        entry("RE_Kenshi", "0.4.1", { gameId: "valheim" }),
        entry("RE Kenshi", "0.4.2"),
      ],
      places,
    );
    expect(built?.source).toBe(HOSTED_CATALOG_SOURCE);
    expect(built?.refreshedAt).toBe(places.now);
    expect(versions(built?.releases ?? [])).toEqual(["0.3.10", "0.3.5", "0.2.9"]);
    expect(built?.releases[1]).toEqual({
      version: "0.3.5",
      tagName: "v0.3.5",
      publishedAt: places.now,
      pageUrl: "https://maker.example/project/re-kenshi/",
      prerelease: false,
      supportedGameVersions: ["1.0.65", "1.0.68"],
      asset: {
        name: "RE_Kenshi_v0.3.5.zip",
        downloadUrl: "https://releases.example/kenshi/tools/re-kenshi-v0.3.5.zip",
        size: 8388608,
        sha256: DIGEST,
      },
      cacheState: "not-cached",
    });
  });

  it.each([
    ["without a digest", { contentSha256: null }],
    ["with an unsafe object key", { releaseObjectKey: "kenshi/../secret.zip" }],
    ["without a version", { version: " v " }],
  ])("leaves out an entry %s", (_name, change) => {
    const built = buildHostedCatalog([entry("RE_Kenshi", "0.3.5"), entry("RE_Kenshi", "0.3.6", change)], places);
    expect(versions(built?.releases ?? [])).toEqual(["0.3.5"]);
  });

  it("has no catalog without a kept entry or with a storage base that is not https", () => {
    expect(buildHostedCatalog([entry("Other tool", "1.0")], places)).toBeNull();
    expect(
      buildHostedCatalog([entry("RE_Kenshi", "1.0")], { ...places, storageBase: "http://plain.example" }),
    ).toBeNull();
  });
});

describe("release order and listing", () => {
  it.each([
    ["0.3.10", "0.3.5", 1],
    ["0.3.5", "0.3.5", 0],
    ["0.3", "0.3.1", -1],
    ["1.0.0-beta", "1.0.0", 1],
    ["0.10.0", "0.9.99", 1],
    ["0.3.5a", "0.3.5b", -1],
  ])("%s against %s is %i", (a, b, order) => {
    expect(compareVersions(a, b)).toBe(order);
    expect(compareVersions(b, a)).toBe(-order || 0);
  });

  it("sorts highest first", () => {
    expect(versions(sortNewestFirst(["0.3.5", "0.3.10", "0.2.0", "1.0"].map((v) => release(v))))).toEqual([
      "1.0",
      "0.3.10",
      "0.3.5",
      "0.2.0",
    ]);
  });

  it("lists at most six stable releases in catalog order", () => {
    const all = ["9", "8", "7", "6", "5", "4", "3", "2"].map((v) => release(v, { prerelease: v === "8" }));
    expect(versions(listedReleases(catalog(all)))).toEqual(["9", "7", "6", "5", "4", "3"]);
    expect(listedReleases(null)).toEqual([]);
  });
});

describe("release rows", () => {
  it.each([
    [
      "/home/player/.local/share/Steam/steamapps/common/Kenshi",
      "Z:\\home\\player\\.local\\share\\Steam\\steamapps\\common\\Kenshi",
    ],
    ["/mnt/games/Steam Library/steamapps/common/Kenshi", "Z:\\mnt\\games\\Steam Library\\steamapps\\common\\Kenshi"],
  ])("the installer shows %s as %s", (path, shown) => {
    expect(installerFolder(path)).toBe(shown);
  });

  it.each([
    [1, "1 KB"],
    [1024, "1 KB"],
    [1025, "2 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [8388608, "8.0 MB"],
    [1572864, "1.5 MB"],
    [13_000_000, "12.4 MB"],
  ])("%i bytes read %s", (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });

  it.each([
    ["1.0.65", ["1.0.65", "1.0.68"], true],
    ["Kenshi 1.0.68 (x64)", ["1.0.65", "1.0.68"], true],
    ["1.0.64", ["1.0.65", "1.0.68"], false],
    ["1.0.65", [], false],
    ["1.0.65", [""], false],
    [null, ["1.0.65"], false],
  ] as const)("installation %s with %j matches %s", (installed, supported, matches) => {
    expect(matchesGameVersion(release("0.3.5", { supportedGameVersions: [...supported] }), installed)).toBe(matches);
  });

  it.each([
    [release("0.3.10"), true, "1.0.65", "Latest stable · 8.0 MB official package · Matches this Kenshi version"],
    [
      release("0.3.5", { cacheState: "available" }),
      false,
      "1.0.68",
      "Verified and ready locally · Matches this Kenshi version",
    ],
    [release("0.3.5", { asset: { ...release("x").asset, size: 2048 } }), false, "1.0.50", "2 KB official package"],
  ] as const)("line of %j", (shown, first, installed, line) => {
    expect(releaseLine(shown, first, installed)).toBe(line);
  });

  it.each([
    ["available", true, "Switch version"],
    ["available", false, "Install"],
    ["not-cached", true, "Download"],
    ["not-cached", false, "Download"],
  ] as const)("%s with RE_Kenshi detected %s offers %s", (cacheState, detected, action) => {
    expect(releaseAction(release("1", { cacheState }), detected)).toBe(action);
  });
});

describe("cache states from the native catalog", () => {
  it("marks only the releases whose package the native side holds with the same digest", () => {
    const own = catalog([release("0.3.10"), release("0.3.5"), release("0.3.1", { cacheState: "available" })]);
    const native = catalog([
      release("0.3.10", { cacheState: "available", cachedAt: "2026-12-14T11:00:00.000Z" }),
      release("0.3.5", { cacheState: "available", asset: { ...release("x").asset, sha256: "b".repeat(64) } }),
    ]);
    const merged = withNativeCacheStates(own, native);
    expect(merged.releases.map((r) => [r.version, r.cacheState, r.cachedAt])).toEqual([
      ["0.3.10", "available", "2026-12-14T11:00:00.000Z"],
      ["0.3.5", "not-cached", null],
      ["0.3.1", "not-cached", null],
    ]);
    expect(withNativeCacheStates(own, null).releases.every((r) => r.cacheState === "not-cached")).toBe(true);
  });
});
