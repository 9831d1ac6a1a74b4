// The release build's files: the 44 paths the program embeds, the art at its pixel sizes, and the
// two pairs that must stay identical.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import { join, relative, resolve } from "node:path";
import { describe, it } from "node:test";

const dist = resolve(process.env.TALLOWBOX_BUILD ?? new URL("../../build", import.meta.url).pathname, "frontend/dist");

const ART = {
  "/games/valheim-icon.jpg": [32, 32],
  "/games/kenshi-icon.jpg": [32, 32],
  "/games/icarus-icon.jpg": [32, 32],
  "/games/project-zomboid-icon.jpg": [32, 32],
  "/games/valheim-capsule.jpg": [600, 900],
  "/games/kenshi-capsule.jpg": [300, 450],
  "/games/valheim-hero.jpg": [3840, 1240],
  "/games/kenshi-hero.jpg": [1920, 620],
  "/games/valheim-logo.png": [640, 226],
  "/games/kenshi-logo.png": [640, 360],
  "/games/valheim.png": [640, 360],
  "/games/kenshi.png": [640, 360],
  "/games/icarus.png": [640, 360],
  "/games/project-zomboid.png": [640, 360],
  "/assets/profile-icons/burning-longship.png": [512, 512],
  "/assets/profile-icons/sunlit-forest.png": [512, 512],
  "/assets/profile-icons/mist-forest.png": [512, 512],
  "/assets/profile-icons/snow-peak.png": [512, 512],
  "/assets/profile-icons/lake-boat.png": [512, 512],
  "/assets/profile-icons/beached-longship.png": [512, 512],
  "/assets/listings/bepinex/icon.png": [400, 400],
  "/assets/listings/bepinex/gallery-logo.png": [400, 400],
  "/assets/listings/jotunn/icon.png": [400, 400],
  "/assets/listings/jotunn/gallery-logo.png": [512, 512],
  "/assets/listings/jotunn/gallery-banner.png": [1440, 396],
  "/assets/listings/jotunn/gallery-console.png": [959, 515],
  "/assets/listings/jotunn/gallery-plugins.png": [730, 277],
  "/assets/listings/re-kenshi/icon.png": [400, 400],
  "/assets/listings/re-kenshi/gallery-mark.png": [512, 512],
  "/assets/listings/re-kenshi/gallery-tutorial.png": [600, 400],
};
const OTHER_FIXED = [
  "/index.html",
  "/session.html",
  "/brand/favicon.svg",
  "/brand/tallowbox-logo-horizontal.svg",
  "/brand/tallowbox-symbol.svg",
  "/assets/listings/bepinex/logo.svg",
  "/assets/listings/jotunn/logo.svg",
  "/assets/listings/bepinex/ATTRIBUTION.txt",
  "/assets/listings/jotunn/ATTRIBUTION.txt",
  "/assets/listings/re-kenshi/ATTRIBUTION.txt",
];

async function files(folder) {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  return entries
    .filter((e) => e.isFile())
    .map((e) => `/${relative(dist, join(e.parentPath ?? e.path, e.name))}`)
    .sort();
}

/** Width and height (and PNG colour type) read from the file's own header. */
function imageSize(bytes) {
  if (bytes.subarray(1, 4).toString() === "PNG")
    return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), colourType: bytes[25] };
  for (let i = 2; i + 9 < bytes.length; ) {
    const marker = bytes[i + 1];
    const length = bytes.readUInt16BE(i + 2);
    if (marker >= 0xc0 && marker <= 0xc3)
      return { width: bytes.readUInt16BE(i + 7), height: bytes.readUInt16BE(i + 5) };
    i += 2 + length;
  }
  throw new Error("no image header");
}

describe("embedded page files", () => {
  it("are the 44 paths: two pages, three modules, one style sheet and the fixed files", async () => {
    const paths = await files(dist);
    const built = paths.filter((p) => /^\/assets\/(main|session|shared|styles)-[\w-]+\.(js|css)$/.test(p));
    assert.deepEqual(built.map((p) => p.replace(/-[\w-]+\./, ".")).sort(), [
      "/assets/main.js",
      "/assets/session.js",
      "/assets/shared.js",
      "/assets/styles.css",
    ]);
    assert.deepEqual(
      paths.filter((p) => !built.includes(p)),
      [...Object.keys(ART), ...OTHER_FIXED].sort(),
    );
    assert.equal(paths.length, 44);
  });

  it("hold the art at its sizes, the profile pictures without alpha", async () => {
    for (const [path, [width, height]] of Object.entries(ART)) {
      const size = imageSize(await readFile(join(dist, path)));
      assert.deepEqual([size.width, size.height], [width, height], path);
      if (path.includes("/profile-icons/")) assert.equal(size.colourType, 2, `${path} is RGB`);
    }
  });

  it("keep the two identical pairs identical", async () => {
    for (const [a, b] of [
      ["/games/kenshi.png", "/games/kenshi-logo.png"],
      ["/assets/listings/bepinex/icon.png", "/assets/listings/bepinex/gallery-logo.png"],
    ]) {
      assert.ok((await readFile(join(dist, a))).equals(await readFile(join(dist, b))), `${a} = ${b}`);
    }
  });

  it("say in each attribution note that the art is the project's own", async () => {
    for (const [folder, name] of [
      ["bepinex", "BepInEx"],
      ["jotunn", "Jotunn"],
      ["re-kenshi", "RE_Kenshi"],
    ]) {
      const note = await readFile(join(dist, "assets/listings", folder, "ATTRIBUTION.txt"), "utf8");
      assert.ok(note.startsWith(`${name} listing art provenance (tallowbox Early Access seed)`), folder);
    }
  });
});
