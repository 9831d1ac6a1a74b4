/**
 * Line ends of a text edited in a browser text field. Real configuration files mix CR LF and LF
 * (multi-line descriptions inside CR LF files), while a text field hands back LF only. The saved
 * text keeps each unchanged line's own end; a changed line takes the end of the line it replaces,
 * a new line that of its neighbour, so one edit changes only the bytes of the lines it touched.
 */

interface Line {
  text: string;
  /** "\r\n", "\n", "\r" or "" (the last line only). */
  end: string;
}

type Step = { kind: "same"; from: number } | { kind: "gone"; from: number } | { kind: "new" };

/** Above this many changed lines the changed region is paired line by line instead of diffed. */
const EDIT_LIMIT = 400;

/** The file's lines with their own ends; a text field reads a lone CR as a line break too. */
function splitLines(text: string): Line[] {
  const lines: Line[] = [];
  const breaks = /\r\n|\n|\r/g;
  let start = 0;
  for (let found = breaks.exec(text); found; found = breaks.exec(text)) {
    lines.push({ text: text.slice(start, found.index), end: found[0] });
    start = found.index + found[0].length;
  }
  lines.push({ text: text.slice(start), end: "" });
  return lines;
}

/** The text as a text field holds it: every line break a line feed. */
export const withLineFeeds = (text: string): string => text.replace(/\r\n?/g, "\n");

/**
 * The shortest edit script between two line lists (Myers), in order; null when more than `limit`
 * lines differ. Round d keeps the frontier of diagonals -d..d for the walk back.
 */
function diffLines(before: readonly string[], after: readonly string[], limit: number): Step[] | null {
  const n = before.length;
  const m = after.length;
  const max = Math.min(n + m, limit);
  const offset = max + 1;
  const frontier = new Int32Array(2 * max + 3);
  const rounds: Int32Array[] = [];
  for (let d = 0; d <= max; d++) {
    rounds.push(frontier.slice(offset - d - 1, offset + d + 2));
    for (let k = -d; k <= d; k += 2) {
      const insert = k === -d || (k !== d && frontier[offset + k - 1]! < frontier[offset + k + 1]!);
      let x = insert ? frontier[offset + k + 1]! : frontier[offset + k - 1]! + 1;
      let y = x - k;
      while (x < n && y < m && before[x] === after[y]) {
        x++;
        y++;
      }
      frontier[offset + k] = x;
      if (x >= n && y >= m) return walkBack(rounds, n, m);
    }
  }
  return null;
}

/** The steps of the path that ends at (n, m), from the frontiers each round started with. */
function walkBack(rounds: readonly Int32Array[], n: number, m: number): Step[] {
  const steps: Step[] = [];
  let x = n;
  let y = m;
  for (let d = rounds.length - 1; d > 0; d--) {
    // rounds[d] holds diagonals -d-1..d+1 as they were after round d-1.
    const at = (k: number) => rounds[d]![k + d + 1]!;
    const k = x - y;
    const insert = k === -d || (k !== d && at(k - 1) < at(k + 1));
    const fromK = insert ? k + 1 : k - 1;
    const fromX = at(fromK);
    const fromY = fromX - fromK;
    for (; x > fromX && y > fromY; y--) steps.push({ kind: "same", from: --x });
    if (insert) {
      steps.push({ kind: "new" });
      y--;
    } else steps.push({ kind: "gone", from: --x });
  }
  while (x > 0) steps.push({ kind: "same", from: --x });
  return steps.reverse();
}

/** The changed region as one run of changes: the fallback when the texts differ too much for a diff. */
const oneRun = (n: number, m: number): Step[] => [
  ...Array.from({ length: n }, (_, from): Step => ({ kind: "gone", from })),
  ...Array.from({ length: m }, (): Step => ({ kind: "new" })),
];

/**
 * For each line of `after`, the line of `before` whose end it keeps: the same line unchanged, or
 * inside a run of changes the removed line in the same place; -1 for a line that is new.
 */
function endSources(before: readonly string[], after: readonly string[]): number[] {
  let head = 0;
  while (head < before.length && head < after.length && before[head] === after[head]) head++;
  let tail = 0;
  const fits = () => tail < before.length - head && tail < after.length - head;
  while (fits() && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
  const middleBefore = before.slice(head, before.length - tail);
  const middleAfter = after.slice(head, after.length - tail);
  const steps = diffLines(middleBefore, middleAfter, EDIT_LIMIT) ?? oneRun(middleBefore.length, middleAfter.length);

  const sources = after.map((_, i) => i);
  for (let i = 1; i <= tail; i++) sources[after.length - i] = before.length - i;
  let target = head;
  let gone: number[] = [];
  let added = 0;
  const closeRun = () => {
    for (let i = 0; i < added; i++) sources[target++] = gone[i] ?? -1;
    gone = [];
    added = 0;
  };
  for (const step of steps) {
    if (step.kind === "gone") gone.push(head + step.from);
    else if (step.kind === "new") added++;
    else {
      closeRun();
      sources[target++] = head + step.from;
    }
  }
  closeRun();
  return sources;
}

/**
 * The text to write for `edited` (a text field's value) over the file text `loaded`: unchanged
 * lines keep their own line ends; a changed line takes the end of the line it replaces, a new line
 * that of the line before it (or after it, at the top). The last line has none, as in the field.
 */
export function withOwnLineEnds(loaded: string, edited: string): string {
  const before = splitLines(loaded);
  const after = withLineFeeds(edited).split("\n");
  const sources = endSources(
    before.map((line) => line.text),
    after,
  );
  const ends = sources.map((source) => (source >= 0 ? before[source]!.end : ""));
  // A line that was the last (it has no end) or is new takes its neighbour's: the one before it,
  // or at the top the first one after it that has an end.
  const firstEnd = ends.slice(0, -1).find((end) => end !== "") ?? before.find((line) => line.end !== "")?.end ?? "\n";
  let previous = firstEnd;
  for (let i = 0; i < ends.length - 1; i++) {
    if (ends[i] === "") ends[i] = previous;
    previous = ends[i]!;
  }
  ends[ends.length - 1] = "";
  return after.map((line, i) => line + ends[i]).join("");
}
