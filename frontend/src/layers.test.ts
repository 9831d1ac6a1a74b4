import { describe, expect, it } from "vitest";

// The page's folders from the bottom up. A file may import its own folder and the rows below it;
// folders sharing a row (one per game) may not import each other. "games/*" stands for every game's
// folder: a folder of games/ that holds the game's adapter.
const LAYER_ROWS: readonly (readonly string[])[] = [
  ["ui", "theme", "globals.d.ts", "vite-env.d.ts"],
  ["bridge"],
  ["state"],
  ["services"],
  ["account"],
  ["context"],
  ["catalog"],
  ["games"],
  ["games/*"],
  ["games/registry.ts"],
  ["frame"],
  ["main.tsx", "layers.test.ts", "commandContract.test.ts", "commands.test.ts"],
];

// Every source file's text, by its path under src/.
const SOURCES = new Map(
  Object.entries(
    import.meta.glob<string>(["./**/*.ts", "./**/*.tsx"], { query: "?raw", import: "default", eager: true }),
  ).map(([path, text]) => [path.slice(2), text] as const),
);

const GAME_FOLDERS = [...SOURCES.keys()].flatMap((file) => /^(games\/[^/]+)\/adapter\.tsx?$/.exec(file)?.[1] ?? []);
const LAYERS = LAYER_ROWS.map((row) => row.flatMap((folder) => (folder === "games/*" ? GAME_FOLDERS : [folder])));

/** The path an import names, from the folder of the file that makes it. */
function resolve(file: string, spec: string): string {
  const parts = file.split("/").slice(0, -1);
  for (const part of spec.split("/")) {
    if (part === "..") parts.pop();
    else if (part !== ".") parts.push(part);
  }
  return parts.join("/");
}

/** The most specific folder of the table that holds a path, with its row. */
function placeOf(path: string): { folder: string; row: number } | null {
  let best: { folder: string; row: number } | null = null;
  LAYERS.forEach((folders, row) => {
    for (const folder of folders) {
      const holds = path === folder || path.startsWith(`${folder}/`) || path.startsWith(`${folder}.`);
      if (holds && (!best || folder.length > best.folder.length)) best = { folder, row };
    }
  });
  return best;
}

const IMPORT = /(?:^|\n)\s*(?:import|export)\b[^"']*?from\s*["'](\.[^"']+)["']|(?:^|\n)\s*import\s*["'](\.[^"']+)["']/g;

function upwardImports(): string[] {
  const found: string[] = [];
  for (const [file, text] of SOURCES) {
    const from = placeOf(file);
    for (const match of text.matchAll(IMPORT)) {
      const target = resolve(file, match[1] ?? match[2] ?? "");
      const to = placeOf(target);
      if (!from || !to || from.folder === to.folder) continue;
      if (to.row > from.row || (to.row === from.row && to.folder !== from.folder)) found.push(`${file} -> ${target}`);
    }
  }
  return found;
}

describe("the page's layers", () => {
  it("finds the games' folders by their adapters", () => expect(GAME_FOLDERS.length).toBeGreaterThan(1));

  it("places every source file", () =>
    expect([...SOURCES.keys()].filter((file) => placeOf(file) === null)).toEqual([]));

  it("has no folder importing one above it or a sibling of its row", () => expect(upwardImports()).toEqual([]));
});
