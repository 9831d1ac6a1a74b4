// What the catalog stand-ins publish: a few tools, mods and packs of both games.
export const DATABASE_KEY = "sb_publishable_e2eKey_0123456789abcdefghijk";
export const ACCESS_TOKEN = "e2e-access-token";

const sha = (digit) => digit.repeat(64);

export const WRITE_UP = [
  "# Jotunn",
  "The **modding library** for *Valheim*, with ~~no~~ `helpers`.",
  "",
  "## What it adds",
  "- Items and pieces",
  "\t- nested recipes",
  "- Console commands",
  "",
  "| Feature | State |",
  "|:---|---:|",
  "| Localisation | [[color:mint]]ready[[/color]] |",
  "",
  "> Built by the community.",
  "",
  "See [the docs](https://docs.example/jotunn?a=1&b=2) or [settings](/settings).",
  "![Plugins](/assets/listings/jotunn/gallery-plugins.png)",
  "<script>window.__pwned = true</script>",
].join("\n");

export const LISTINGS = [
  {
    id: "tool-jotunn",
    gameId: "valheim",
    slug: "jotunn",
    name: "Jotunn",
    kind: "tool",
    version: "2.20.0",
    summary: "The Valheim library for mod makers.",
    role: "Library",
    iconUrl: "/assets/listings/jotunn/icon.png",
    releaseObjectKey: "valheim/tools/Jotunn 2.20.0.zip",
    descriptionMarkdown: WRITE_UP,
    featuredTags: ["library", "api"],
    loaders: ["BepInEx"],
    gameVersions: ["0.219"],
    dependencies: ["BepInExPack Valheim"],
    environment: "client-server",
    sourceUrl: "https://source.example/jotunn",
    license: "MIT",
    licenseUrl: "https://source.example/jotunn/LICENSE",
    reservedFor: "Valheim Modding",
    held: false,
    gallery: [
      { src: "/assets/listings/jotunn/gallery-console.png", caption: "The console", alt: "Console" },
      { src: "/assets/listings/jotunn/gallery-banner.png", alt: "Banner" },
      { src: "/assets/../state-v1.json", alt: "Escape attempt" },
    ],
    versions: [
      { version: "2.20.0", channel: "stable", releasedAt: "2026-03-04T00:00:00Z", note: "Current release.", releaseObjectKey: "valheim/tools/Jotunn 2.20.0.zip", contentSha256: sha("a") },
      { version: "2.19.0", channel: "stable", releasedAt: "soon", downloadUrl: "https://files.example/jotunn-2.19.zip" },
    ],
  },
  {
    id: "tool-sneaky",
    gameId: "valheim",
    slug: "sneaky",
    name: "Sneaky Tool",
    kind: "tool",
    summary: "A listing whose download address is not a web address.",
    downloadUrl: "javascript:alert(1)",
    descriptionMarkdown: "   ",
  },
  { id: "tool-re-kenshi", gameId: "kenshi", slug: "re-kenshi", name: "RE_Kenshi", kind: "tool", summary: "Kenshi's plug-in loader.", iconUrl: "/assets/listings/re-kenshi/icon.png" },
  { id: "broken", gameId: "valheim", name: "No slug", kind: "tool" },
];

export const PROJECTS = [
  { id: "proj-archery", name: "Better Archery", kind: "mod", gameId: "valheim", shortSummary: "Bows that feel right.", version: "1.0.0" },
  { id: "proj-vikings", name: "Viking Pack", kind: "pack", gameId: "valheim", summary: "A ready-made pack for a first run." },
  { id: "proj-tool", name: "Jotunn", kind: "tool", gameId: "valheim" },
];

export const ENTRIES = [
  { id: "rel-archery", game_id: "valheim", kind: "mod", name: "better archery", version: "1.2.0", summary: "", release_object_key: "valheim/mods/Better Archery 1.2.0.zip", content_sha256: sha("b") },
  { id: "rel-smorgas", game_id: "valheim", kind: "mod", name: "Smörgåsbord", version: "0.3.0", summary: "Every food you wanted.", release_object_key: "valheim/mods/smorgasbord.zip", content_sha256: null },
  { id: "rel-bad-key", game_id: "valheim", kind: "mod", name: "Bad Key", version: "1.0", summary: "", release_object_key: "valheim/../secrets.zip", content_sha256: null },
  { id: "rel-vikings", game_id: "valheim", kind: "pack", name: "Viking Pack", version: "3", summary: "", release_object_key: "valheim/packs/vikings.zip", content_sha256: null },
  { id: "rel-kenshi", game_id: "kenshi", kind: "mod", name: "Kenshi Mod", version: "1", summary: "", release_object_key: "kenshi/mods/a.zip", content_sha256: null },
];
