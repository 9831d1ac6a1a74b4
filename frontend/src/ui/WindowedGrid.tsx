import { type ReactNode, useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { focusablesIn, focusElement } from "./focusables";
import { WindowedList } from "./WindowedList";

interface GridRow<T> {
  /** The row's place: a new count of columns keeps each row, and the items that stay in it. */
  key: string;
  /** The index of the row's first item in the whole list. */
  start: number;
  items: readonly T[];
}

const rowKey = (row: GridRow<unknown>) => row.key;

/** The columns each grid's rows had when last laid out: a grid opened again starts with them. */
const lastColumns = new Map<string, number>();

/** Where the focus is among the grid's items: the item's key and the control's place in it. */
function focusedItem(frame: HTMLElement): { key: string; control: number } | null {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || !frame.contains(focused)) return null;
  const cell = focused.closest<HTMLElement>("[data-item]");
  return cell?.dataset.item === undefined
    ? null
    : { key: cell.dataset.item, control: focusablesIn(cell).indexOf(focused) };
}

/** How many columns a row lays out, read from its resolved column template. */
function columnsOf(row: Element | null | undefined): number {
  if (!row) return 0;
  const template = getComputedStyle(row).gridTemplateColumns;
  return template === "none" ? 1 : template.trim().split(/\s+/).length;
}

interface WindowedGridProps<T> {
  items: readonly T[];
  /** A stable function (module level). */
  itemKey(item: T): string;
  renderItem(item: T): ReactNode;
  label: string;
  /** The list's class. */
  className: string;
  /** Each row's class: a CSS grid whose column template says how many items a row holds. */
  rowClassName: string;
  /** A row's height with the space below it, until it is measured. */
  rowEstimate: number;
}

/**
 * A long grid of cards in the page that mounts only the rows near the view and the row holding the
 * focus (a WindowedList of rows). The style sheet keeps the layout: the number of columns is read
 * from a row's resolved template whenever the grid's width changes, and the items are cut into
 * rows of that many. Each item is a list item of the whole list, with its place in it. A new count
 * keeps the rows, and the items that stay in theirs; an item that moves to another row is made
 * anew, and when it held the focus, the focus is put back on it.
 */
export function WindowedGrid<T>({
  items,
  itemKey,
  renderItem,
  label,
  className,
  rowClassName,
  rowEstimate,
}: WindowedGridProps<T>) {
  const frame = useRef<HTMLDivElement>(null);
  const [columns, setColumns] = useState(() => lastColumns.get(rowClassName) ?? 1);
  const shown = useRef(columns);
  const refocus = useRef<{ key: string; control: number } | null>(null);

  const measure = useCallback(() => {
    const box = frame.current;
    const found = columnsOf(box?.querySelector(`.${rowClassName}`));
    if (!box || found === 0 || found === shown.current) return;
    shown.current = found;
    lastColumns.set(rowClassName, found);
    refocus.current = focusedItem(box);
    setColumns(found);
  }, [rowClassName]);
  // Before the first paint, so a guessed count is never shown; and again as the width changes.
  useLayoutEffect(() => {
    measure();
    const box = frame.current;
    if (!box) return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [measure]);

  // biome-ignore lint/correctness/useExhaustiveDependencies(columns): the rows were made again for a new count
  useLayoutEffect(() => {
    const kept = refocus.current;
    refocus.current = null;
    const cell = kept && frame.current?.querySelector<HTMLElement>(`[data-item="${CSS.escape(kept.key)}"]`);
    if (kept && cell && !cell.contains(document.activeElement)) focusElement(focusablesIn(cell)[kept.control] ?? cell);
  }, [columns]);

  const rows = useMemo(() => {
    const out: GridRow<T>[] = [];
    for (let start = 0; start < items.length; start += columns) {
      out.push({ key: String(start / columns), start, items: items.slice(start, start + columns) });
    }
    return out;
  }, [items, columns]);
  const estimate = useCallback(() => rowEstimate, [rowEstimate]);

  const renderRow = (row: GridRow<T>) => (
    <div className={rowClassName}>
      {row.items.map((item, offset) => (
        // biome-ignore lint/a11y/useSemanticElements: an item of the windowed list, whose rows are boxes that a <ul> may not hold
        <div
          key={itemKey(item)}
          role="listitem"
          aria-setsize={items.length}
          aria-posinset={row.start + offset + 1}
          data-item={itemKey(item)}
        >
          {renderItem(item)}
        </div>
      ))}
    </div>
  );

  return (
    <div ref={frame}>
      <WindowedList
        items={rows}
        itemKey={rowKey}
        estimate={estimate}
        renderItem={renderRow}
        label={label}
        className={className}
        inPage
        rowsHoldItems
      />
    </div>
  );
}
