import { describe, expect, it } from "vitest";
import { normaliseListing } from "../listings";
import type { ToolItem } from "../records";
import { listingPrimaryFile, tileFileAddress } from "./fileAddress";
import {
  addedNote,
  addStep,
  environmentLabel,
  failureNotice,
  openProjectLabel,
  releaseDate,
  resultsLine,
  slugForm,
  withUnverified,
} from "./labels";

const STORAGE = "https://files.example";

describe("notices", () => {
  it.each([
    ["ok", true, null],
    ["offline", true, "Browse is offline"],
    ["unconfigured", false, "Browse is not set up yet"],
    ["error", false, "Could not load listings"],
  ] as const)("%s (tools %s) gives %s", (reason, tools, title) => {
    expect(failureNotice(reason, tools)?.title ?? null).toBe(title);
  });
});

describe("spoken lines and names", () => {
  it.each([
    [resultsLine(0, ""), "No listings found."],
    [resultsLine(0, "axe"), "No listings found."],
    [resultsLine(1, ""), "1 listing shown."],
    [resultsLine(12, " "), "12 listings shown."],
    [resultsLine(1, "axe"), "1 listing matches this search."],
    [resultsLine(3, "axe"), "3 listings match this search."],
    [openProjectLabel("Better Archery"), "Open project: Better Archery"],
  ])("%s", (line, expected) => expect(line).toBe(expected));
});

describe("labels", () => {
  it.each([
    ["client-server", "Client and server"],
    ["server", "Server"],
    ["toaster", "Not specified"],
    [undefined, "Not specified"],
  ])("environment %s", (value, label) => {
    expect(environmentLabel(value)).toBe(label);
  });

  it("formats dates and keeps other text", () => {
    expect(releaseDate("2026-03-04T00:00:00Z", "en-GB")).toBe("4 Mar 2026");
    expect(releaseDate("soon", "en-GB")).toBe("soon");
  });

  it.each([
    [{ alreadyInstalled: true, runtime: "BepInEx", folders: [] }, true, "Already installed in this profile."],
    [{ alreadyInstalled: false, runtime: "BepInEx", folders: [] }, true, "BepInEx is ready on this profile."],
    [{ alreadyInstalled: false, runtime: "BepInEx", folders: [] }, false, "Added Item."],
    [{ alreadyInstalled: false, runtime: null, folders: ["A", "B"] }, true, "Added A, B."],
  ])("add note for %o", (answer, runtimeText, note) => {
    expect(addedNote(answer, "Item", runtimeText)).toBe(note);
  });

  it("compares tool names with slugs", () => {
    expect(slugForm(" Jotunn - The Lib ")).toBe(slugForm("jotunn_the-lib"));
  });
});

describe("file addresses", () => {
  const tool = (fields: Partial<ToolItem>): ToolItem => ({
    id: "t",
    gameId: "valheim",
    slug: "t",
    kind: "tool",
    name: "T",
    version: null,
    summary: null,
    role: null,
    homepage: null,
    iconUrl: null,
    downloadUrl: null,
    releaseObjectKey: null,
    contentSha256: null,
    sizeBytes: null,
    ...fields,
  });
  it.each([
    [tool({ downloadUrl: "https://dl.example/t.zip", releaseObjectKey: "k.zip" }), "https://dl.example/t.zip"],
    [tool({ downloadUrl: "javascript:alert(1)", releaseObjectKey: "k.zip" }), `${STORAGE}/k.zip`],
    [tool({ downloadUrl: "javascript:alert(1)" }), null],
    [tool({ downloadUrl: "http://dl.example/t.zip" }), null],
  ])("tool %#", (item, address) => {
    expect(tileFileAddress(item, STORAGE)).toBe(address);
  });

  it("takes the first version with a file, then the listing's own", () => {
    const listing = normaliseListing({
      id: "l",
      gameId: "valheim",
      slug: "l",
      name: "L",
      kind: "tool",
      downloadUrl: "https://dl.example/own.zip",
      versions: [
        { version: "3" },
        { version: "2", releaseObjectKey: "v2.zip" },
        { version: "1", downloadUrl: "https://dl.example/1.zip" },
      ],
    });
    if (!listing) throw new Error("listing");
    expect(listingPrimaryFile(listing, STORAGE)).toMatchObject({
      address: `${STORAGE}/v2.zip`,
      version: { version: "2" },
    });
    expect(listingPrimaryFile({ ...listing, versions: [] }, STORAGE).address).toBe("https://dl.example/own.zip");
    expect(listingPrimaryFile({ ...listing, versions: [], downloadUrl: "javascript:x" }, STORAGE).address).toBeNull();
  });
});

describe("unverified packages", () => {
  it.each([
    ["abc", "Added X."],
    [null, "Added X. Installed unverified: no checksum was published."],
    ["  ", "Added X. Installed unverified: no checksum was published."],
  ])("digest %j", (digest, note) => expect(withUnverified("Added X.", digest)).toBe(note));
});

describe("adding a package", () => {
  it.each<[string | null, boolean, "confirm" | "install"]>([
    ["a".repeat(64), false, "install"],
    [null, false, "confirm"],
    ["  ", false, "confirm"],
    [null, true, "install"],
  ])("digest %j, confirmed %j", (digest, confirmed, step) => expect(addStep(digest, confirmed)).toBe(step));
});
