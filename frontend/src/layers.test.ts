import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, normalize, relative } from "node:path";
import { describe, expect, it } from "vitest";

// The page's folders from the bottom up. A file may import its own folder and the rows below it;
// folders sharing a row (one per game) may not import each other.
const LAYERS: readonly (readonly string[])[] = [
  ["ui", "theme", "globals.d.ts", "vite-env.d.ts"],
  ["bridge"],
  ["state"],
  ["services"],
  ["account"],
  ["context"],
  ["catalog"],
  ["games"],
  ["games/kenshi", "games/valheim"],
  ["games/registry.ts"],
  ["frame"],
  ["session"],
  ["main.tsx", "layers.test.ts"],
];

const SRC = dirname(new URL(import.meta.url).pathname);

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) ? [relative(SRC, path)] : [];
  });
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
  for (const file of sources(SRC)) {
    const from = placeOf(file);
    for (const match of readFileSync(join(SRC, file), "utf8").matchAll(IMPORT)) {
      const target = normalize(join(dirname(file), match[1] ?? match[2] ?? ""));
      const to = placeOf(target);
      if (!from || !to || from.folder === to.folder) continue;
      if (to.row > from.row || (to.row === from.row && to.folder !== from.folder)) found.push(`${file} -> ${target}`);
    }
  }
  return found;
}

describe("the page's layers", () => {
  it("places every source file", () => expect(sources(SRC).filter((file) => placeOf(file) === null)).toEqual([]));

  it("has no folder importing one above it or a sibling of its row", () => expect(upwardImports()).toEqual([]));
});
