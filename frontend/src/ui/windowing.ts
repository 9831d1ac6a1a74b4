/**
 * Which rows of a long list to mount: those in view plus a margin, and the row that holds the
 * focus. The rows left out are stood in for by gaps of their height (measured once seen, else
 * estimated), so the list keeps its full height and its scroll bar.
 */

/** offsets[i] is the top of row i, offsets[count] the height of the whole list. */
export function rowOffsets(heights: readonly number[]): Float64Array {
  const offsets = new Float64Array(heights.length + 1);
  for (let i = 0; i < heights.length; i++) offsets[i + 1] = offsets[i]! + heights[i]!;
  return offsets;
}

/** The first row whose bottom is below `y`, or the last row. */
function rowAt(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 2;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1]! <= y) low = middle + 1;
    else high = middle;
  }
  return low;
}

export interface RowRange {
  start: number;
  /** One past the last row. */
  end: number;
}

/** The rows that reach into [top, bottom). */
export function rowsBetween(offsets: Float64Array, top: number, bottom: number): RowRange {
  const count = offsets.length - 1;
  if (count === 0 || bottom <= top) return { start: 0, end: 0 };
  const start = rowAt(offsets, Math.max(0, top));
  let end = start;
  while (end < count && offsets[end]! < bottom) end++;
  return { start, end: Math.max(end, Math.min(start + 1, count)) };
}

export type Segment = { kind: "row"; index: number } | { kind: "gap"; from: number; height: number };

/**
 * Rows kept mounted on each side of the focused one, so that Tab and Shift+Tab always find the
 * next row's controls in the page, however long the list takes to follow the focus.
 */
export const FOCUS_NEIGHBOURS = 2;

/**
 * The rows Tab has to find in the page besides those in view: the first and the last that hold a
 * control (where Tab enters the list from above and Shift+Tab from below) and, around the focused
 * row, the nearest that hold one on each side, however many rows without a control stand between.
 * `controlRows` lists those rows in order; null when every row holds a control.
 */
export function tabReach(count: number, controlRows: readonly number[] | null, pinned: number | null): number[] {
  if (controlRows === null) return count === 0 ? [] : [0, count - 1];
  const last = controlRows.length - 1;
  if (last < 0) return [];
  const reach = [controlRows[0]!, controlRows[last]!];
  if (pinned === null) return reach;
  // The first control row after `pinned`, by halving.
  let low = 0;
  let high = controlRows.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (controlRows[middle]! <= pinned) low = middle + 1;
    else high = middle;
  }
  if (low <= last) reach.push(controlRows[low]!);
  const before = controlRows[low - 1] === pinned ? low - 2 : low - 1;
  if (before >= 0) reach.push(controlRows[before]!);
  return reach;
}

/**
 * The rows of `range`, `pinned` (the focused row) with its neighbours wherever it is, and the rows
 * of `reach`, with gaps between.
 */
export function segments(
  offsets: Float64Array,
  range: RowRange,
  pinned: number | null,
  reach: readonly number[] = [],
): Segment[] {
  const count = offsets.length - 1;
  const kept = new Set<number>();
  for (let i = range.start; i < range.end; i++) kept.add(i);
  if (pinned !== null && pinned >= 0 && pinned < count) {
    const end = Math.min(count, pinned + FOCUS_NEIGHBOURS + 1);
    for (let i = Math.max(0, pinned - FOCUS_NEIGHBOURS); i < end; i++) kept.add(i);
  }
  for (const i of reach) if (i >= 0 && i < count) kept.add(i);
  const rows = [...kept].sort((a, b) => a - b);
  const out: Segment[] = [];
  let next = 0;
  const gapTo = (row: number) => {
    if (row > next) out.push({ kind: "gap", from: next, height: offsets[row]! - offsets[next]! });
  };
  for (const index of rows) {
    gapTo(index);
    out.push({ kind: "row", index });
    next = index + 1;
  }
  gapTo(count);
  return out;
}
