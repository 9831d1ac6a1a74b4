import {
  type FocusEvent,
  type ReactNode,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { rowOffsets, rowsBetween, segments, tabReach } from "./windowing";

/** Rows mounted beyond each edge of the view, so scrolling and Tab find the next row in place. */
const MARGIN_PX = 480;
/** The view's height until the box is measured. */
const FIRST_VIEW_PX = 900;

/** The nearest ancestor that scrolls vertically, or the document's scroller. */
function scrollParent(element: HTMLElement): HTMLElement {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === "auto" || overflowY === "scroll") return parent;
  }
  return document.scrollingElement as HTMLElement;
}

/** The part of the list the scroller shows, in the list's own coordinates. */
function viewOf(list: HTMLElement, scroller: HTMLElement): { top: number; height: number } {
  if (scroller === list) return { top: list.scrollTop, height: list.clientHeight };
  const shown = scroller === document.scrollingElement ? 0 : scroller.getBoundingClientRect().top;
  return { top: shown - list.getBoundingClientRect().top, height: scroller.clientHeight };
}

/** A row's role as an item of the list above (which is no <ul>), with its place in it. */
const listItem = (index: number, count: number) =>
  ({ role: "listitem", "aria-setsize": count, "aria-posinset": index + 1 }) as const;

const sameView = (a: { top: number; height: number }, b: { top: number; height: number }) =>
  Math.abs(a.top - b.top) < 1 && Math.abs(a.height - b.height) < 1;

interface WindowedListProps<T> {
  items: readonly T[];
  /** Stable functions (module level): the list recomputes when they change. */
  itemKey(item: T, index: number): string;
  estimate(item: T): number;
  renderItem(item: T, index: number): ReactNode;
  label: string;
  className: string;
  /**
   * Whether a row holds a control, when not every row does (a list where most rows only show a
   * state): the rows Tab goes to next are then kept mounted however far apart they are.
   */
  holdsControl?(item: T): boolean;
  /** A new value scrolls the list back to its top (a new search, another section). */
  resetKey?: string;
  /**
   * Whether the list flows in the page, which scrolls it, instead of scrolling in its own box; the
   * rows mounted are then those the page's scroller shows.
   */
  inPage?: boolean;
  /**
   * Whether each row holds several items that carry their own list item role (a grid's row of
   * cards); the rows are then plain boxes.
   */
  rowsHoldItems?: boolean;
}

/**
 * A long list that mounts only the rows in and near its view, the row holding the focus with its
 * neighbours, and the rows Tab goes to next, so a list of thousands of rows costs what a screenful
 * does and the keyboard walks it in order. It scrolls in its
 * own box, or flows in the page and follows the page's scroller. Rows measure themselves once
 * shown; a row above the view that turns out taller or shorter than its estimate scrolls the view
 * by the difference, so what the user looks at stays put.
 */
export function WindowedList<T>({
  items,
  itemKey,
  estimate,
  renderItem,
  label,
  className,
  holdsControl,
  resetKey = "",
  inPage = false,
  rowsHoldItems = false,
}: WindowedListProps<T>) {
  const box = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLElement | null>(null);
  const heights = useRef(new Map<string, number>());
  const [measured, setMeasured] = useState(0);
  const [view, setView] = useState({ top: 0, height: FIRST_VIEW_PX });
  const [focused, setFocused] = useState<string | null>(null);

  const follow = useCallback(() => {
    const list = box.current;
    if (!list || !scroller.current) return;
    const next = viewOf(list, scroller.current);
    setView((kept) => (sameView(kept, next) ? kept : next));
  }, []);

  const [observer] = useState(
    () =>
      new ResizeObserver((records) => {
        const list = box.current;
        const shown = scroller.current;
        if (!list || !shown) return;
        const viewTop = shown === document.scrollingElement ? 0 : shown.getBoundingClientRect().top;
        let shift = 0;
        let changed = false;
        for (const record of records) {
          const row = record.target as HTMLElement;
          const key = row.dataset.key;
          if (key === undefined) continue;
          const height = record.borderBoxSize[0]?.blockSize ?? row.offsetHeight;
          const before = heights.current.get(key) ?? Number(row.dataset.estimate);
          if (Math.abs(height - before) < 0.5) continue;
          heights.current.set(key, height);
          changed = true;
          if (row.getBoundingClientRect().top < viewTop) shift += height - before;
        }
        if (shift !== 0) shown.scrollTop += shift;
        if (changed) setMeasured((count) => count + 1);
        follow();
      }),
  );

  useEffect(() => {
    const list = box.current;
    if (!list) return undefined;
    const shown = inPage ? scrollParent(list) : list;
    scroller.current = shown;
    // The list's place in the page moves as the page above it changes height.
    const watched = inPage ? [list, shown, ...shown.children] : [list];
    for (const element of watched) observer.observe(element);
    for (const row of list.querySelectorAll(":scope > [data-key]")) observer.observe(row);
    const target = shown === document.scrollingElement ? window : shown;
    if (inPage) target.addEventListener("scroll", follow, { passive: true });
    follow();
    return () => {
      observer.disconnect();
      if (inPage) target.removeEventListener("scroll", follow);
    };
  }, [observer, inPage, follow]);

  const observeRow = useCallback(
    (row: HTMLDivElement | null) => {
      if (!row) return undefined;
      observer.observe(row);
      return () => observer.unobserve(row);
    },
    [observer],
  );

  // biome-ignore lint/correctness/useExhaustiveDependencies(resetKey): a new key scrolls back to the top
  useLayoutEffect(() => {
    const list = box.current;
    if (!list || inPage) return;
    list.scrollTop = 0;
    setView({ top: 0, height: list.clientHeight || FIRST_VIEW_PX });
  }, [resetKey, inPage]);

  const keys = useMemo(() => items.map(itemKey), [items, itemKey]);
  const estimates = useMemo(() => items.map(estimate), [items, estimate]);
  // `measured` counts the changes to `heights`, which a ref holds so a measure costs no render.
  // biome-ignore lint/correctness/useExhaustiveDependencies(measured): the offsets follow the heights that the ref holds
  const offsets = useMemo(
    () => rowOffsets(keys.map((key, index) => heights.current.get(key) ?? estimates[index]!)),
    [keys, estimates, measured],
  );
  const range = rowsBetween(offsets, view.top - MARGIN_PX, view.top + view.height + MARGIN_PX);
  const pinned = focused === null ? null : keys.indexOf(focused);
  const controlRows = useMemo(
    () => (holdsControl ? items.flatMap((item, index) => (holdsControl(item) ? [index] : [])) : null),
    [items, holdsControl],
  );
  const reach = tabReach(items.length, controlRows, pinned);

  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const row = (event.target as HTMLElement).closest<HTMLElement>("[data-key]");
    setFocused(row?.dataset.key ?? null);
  };
  const onBlur = (event: FocusEvent<HTMLDivElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocused(null);
  };

  return (
    // biome-ignore lint/a11y/useSemanticElements: spacers stand between the rows in view, which a <ul> may not hold
    <div
      ref={box}
      className={className}
      role="list"
      aria-label={label}
      onScroll={inPage ? undefined : follow}
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {segments(offsets, range, pinned, reach).map((segment) =>
        segment.kind === "gap" ? (
          <div key={`gap ${segment.from}`} aria-hidden="true" style={{ height: segment.height }} />
        ) : (
          <div
            key={keys[segment.index]}
            ref={observeRow}
            {...(rowsHoldItems ? {} : listItem(segment.index, items.length))}
            data-key={keys[segment.index]}
            data-estimate={estimates[segment.index]}
          >
            {renderItem(items[segment.index]!, segment.index)}
          </div>
        ),
      )}
    </div>
  );
}
