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
import { rowOffsets, rowsBetween, segments } from "./windowing";

/** Rows mounted beyond each edge of the view, so scrolling and Tab find the next row in place. */
const MARGIN_PX = 480;
/** The view's height until the box is measured. */
const FIRST_VIEW_PX = 900;

interface WindowedListProps<T> {
  items: readonly T[];
  /** Stable functions (module level): the list recomputes when they change. */
  itemKey(item: T, index: number): string;
  estimate(item: T): number;
  renderItem(item: T, index: number): ReactNode;
  label: string;
  className: string;
  /** A new value scrolls the list back to its top (a new search, another section). */
  resetKey: string;
}

/**
 * A scrolling list that mounts only the rows in and near its view, and the row holding the focus,
 * so a list of thousands of rows costs what a screenful does. Rows measure themselves once shown;
 * a row above the view that turns out taller or shorter than its estimate scrolls the view by the
 * difference, so what the user looks at stays put.
 */
export function WindowedList<T>({
  items,
  itemKey,
  estimate,
  renderItem,
  label,
  className,
  resetKey,
}: WindowedListProps<T>) {
  const box = useRef<HTMLDivElement>(null);
  const heights = useRef(new Map<string, number>());
  const [measured, setMeasured] = useState(0);
  const [view, setView] = useState({ top: 0, height: FIRST_VIEW_PX });
  const [focused, setFocused] = useState<string | null>(null);

  const [observer] = useState(
    () =>
      new ResizeObserver((records) => {
        const list = box.current;
        if (!list) return;
        let shift = 0;
        let changed = false;
        for (const record of records) {
          const row = record.target as HTMLElement;
          if (row === list) {
            setView({ top: list.scrollTop, height: list.clientHeight });
            continue;
          }
          const key = row.dataset.key;
          if (key === undefined) continue;
          const height = record.borderBoxSize[0]?.blockSize ?? row.offsetHeight;
          const before = heights.current.get(key) ?? Number(row.dataset.estimate);
          if (Math.abs(height - before) < 0.5) continue;
          heights.current.set(key, height);
          changed = true;
          if (row.offsetTop < list.scrollTop) shift += height - before;
        }
        if (shift !== 0) list.scrollTop += shift;
        if (changed) setMeasured((count) => count + 1);
      }),
  );

  useEffect(() => {
    const list = box.current;
    if (!list) return undefined;
    observer.observe(list);
    for (const row of list.querySelectorAll(":scope > [data-key]")) observer.observe(row);
    return () => observer.disconnect();
  }, [observer]);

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
    if (!list) return;
    list.scrollTop = 0;
    setView({ top: 0, height: list.clientHeight || FIRST_VIEW_PX });
  }, [resetKey]);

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
      onScroll={(event) => setView({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight })}
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {segments(offsets, range, pinned).map((segment) =>
        segment.kind === "gap" ? (
          <div key={`gap ${segment.from}`} aria-hidden="true" style={{ height: segment.height }} />
        ) : (
          // biome-ignore lint/a11y/useSemanticElements: a row of the list above, which is no <ul>
          <div
            key={keys[segment.index]}
            ref={observeRow}
            role="listitem"
            aria-setsize={items.length}
            aria-posinset={segment.index + 1}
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
