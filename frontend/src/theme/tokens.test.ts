import { describe, expect, it } from "vitest";

// The page's types leave Node out, but its tests run on Node: the style sheets are read from disk,
// since the test runner hands them to scripts empty. Paths are from the frontend folder, where tests run.
interface FileSystem {
  readdirSync(path: string, options: { recursive: boolean; encoding: "utf8" }): string[];
  readFileSync(path: string, encoding: "utf8"): string;
}
const FILE_SYSTEM_MODULE = "node:fs";
const fs: FileSystem = await import(/* @vite-ignore */ FILE_SYSTEM_MODULE);

function textsOf(folder: string, pattern: RegExp, recursive: boolean): Record<string, string> {
  const files = fs.readdirSync(folder, { recursive, encoding: "utf8" });
  const chosen = files.filter((file) => pattern.test(file) && !file.endsWith(".test.ts"));
  return Object.fromEntries(chosen.map((file) => [`${folder}/${file}`, fs.readFileSync(`${folder}/${file}`, "utf8")]));
}
const STYLES = textsOf("src", /\.css$/, true);
const SCRIPTS = { ...textsOf("src", /\.tsx?$/, true), ...textsOf(".", /\.html$/, false) };

function namesIn(texts: Record<string, string>, pattern: RegExp): Map<string, string[]> {
  const names = new Map<string, string[]>();
  for (const [path, text] of Object.entries(texts)) {
    for (const match of text.matchAll(pattern)) {
      const name = match[1] ?? "";
      names.set(name, [...(names.get(name) ?? []), path]);
    }
  }
  return names;
}

// A custom property is declared in a style sheet (`--name: value`) or in an inline style object.
const DECLARED = new Set([
  ...namesIn(STYLES, /(?:^|[;{\s])(--[\w-]+)\s*:/g).keys(),
  ...namesIn(SCRIPTS, /["'](--[\w-]+)["']\s*:/g).keys(),
]);
const USED = namesIn({ ...STYLES, ...SCRIPTS }, /var\(\s*(--[\w-]+)/g);

// Colours live in tokens.css, named by what they are for; these few are one-off by nature.
const ONE_OFF_COLOURS: Record<string, { count: number; why: string }> = {
  "src/theme/catalog.css": { count: 5, why: "the inks a write-up names: amber, mint, rose, mist, red" },
  "src/theme/pages.css": { count: 5, why: "the shade that keeps the library hero's text readable on any art" },
  "src/games/valheim/session/session.css": { count: 1, why: "the log's info lines" },
};
const COLOUR_LITERAL = /#[0-9a-f]{3,8}\b|rgba?\(/gi;

describe("theme tokens", () => {
  it("finds the style sheets and the tokens", () => {
    expect(Object.keys(STYLES).length).toBeGreaterThan(5);
    expect(DECLARED).toContain("--canvas");
    expect(USED.get("--canvas")?.length).toBeGreaterThan(0);
  });

  it("declares every token a style or a script uses", () => {
    const undeclared = [...USED].filter(([name]) => !DECLARED.has(name)).map(([name, paths]) => `${name} in ${paths}`);
    expect(undeclared).toEqual([]);
  });

  it("keeps colours in the tokens but for the one-offs", () => {
    const found = Object.entries(STYLES)
      .filter(([path]) => path !== "src/theme/tokens.css")
      .map(([path, text]) => [path, text.match(COLOUR_LITERAL)?.length ?? 0] as const)
      .filter(([, count]) => count > 0);
    const allowed = Object.entries(ONE_OFF_COLOURS).map(([path, { count }]) => [path, count] as const);
    expect(Object.fromEntries(found)).toEqual(Object.fromEntries(allowed));
  });

  it("uses every token it declares", () => {
    expect([...DECLARED].filter((name) => !USED.has(name))).toEqual([]);
  });
});
