import { ArrowDown, ArrowUp, GripVertical, X } from "lucide-react";
import { type KeyboardEvent, useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { WindowedList } from "../../ui/WindowedList";
import { loadOrderDescription, movedLine } from "./kenshiTexts";
import { moveEntry, removeEntry, rowKeys } from "./loadOrder";
import { useRowDrag } from "./useRowDrag";

interface LoadOrderSectionProps {
  entries: string[];
  count: number;
  otherFolders: number;
  loading: boolean;
  saving: boolean;
  busy: boolean;
  /** Sends the whole new list; nothing is sent when a move changes nothing. */
  onChange(modules: string[]): void;
}

/** A row with its grip, arrows and Remove: 58 px and the 6 px below it. */
const ROW_ESTIMATE_PX = 64;
const estimateRow = () => ROW_ESTIMATE_PX;

type Control = "grip" | "up" | "down";

/** The control a keyboard move leaves the focus on, once the list shows the mod in its new place. */
interface Refocus {
  module: string;
  index: number;
  control: Control;
}

/** The focus target in a row: the grip, or the pressed arrow (the other one when the row reached an end). */
function controlIn(row: Element | null | undefined, control: Control): HTMLButtonElement | undefined {
  if (control === "grip") return row?.querySelector<HTMLButtonElement>(".grip") ?? undefined;
  const [up, down] = [...(row?.querySelectorAll<HTMLButtonElement>(".order-button") ?? [])];
  return [control === "up" ? up : down, control === "up" ? down : up].find((button) => button && !button.disabled);
}

/** The profile's enable list, top to bottom, with its grip, position, arrows and Remove per row. */
export function LoadOrderSection({
  entries,
  count,
  otherFolders,
  loading,
  saving,
  busy,
  onChange,
}: LoadOrderSectionProps) {
  const move = (from: number, to: number) => {
    const next = moveEntry(entries, from, to);
    if (next) onChange(next);
    return next !== null;
  };
  // A keyboard move keeps the focus on that mod's control once the list shows its new place, in
  // view, and says where it went. Moves go on while earlier ones are being written.
  const section = useRef<HTMLElement>(null);
  const refocus = useRef<Refocus | null>(null);
  const [moved, setMoved] = useState("");
  const moveByKey = (index: number, direction: "up" | "down", control: Control) => {
    const to = direction === "up" ? index - 1 : index + 1;
    const module = entries[index] ?? "";
    if (!move(index, to)) return;
    refocus.current = { module, index: to, control };
    setMoved(movedLine(module, to, entries.length));
  };
  useLayoutEffect(() => {
    const want = refocus.current;
    if (!want || busy || entries[want.index] !== want.module) return;
    refocus.current = null;
    const row = section.current?.querySelector(`[data-row-index="${want.index}"]`);
    const control = controlIn(row, want.control);
    control?.focus({ preventScroll: true });
    control?.scrollIntoView({ block: "nearest" });
  }, [entries, busy]);
  const drag = useRowDrag(busy, move);
  const state = saving ? "Enabled on Play · saving…" : "Enabled on Play";

  // A row's key follows its module, so a moved row is the same element in its new place.
  const keys = useMemo(() => rowKeys(entries), [entries]);
  const rowKey = useCallback((_module: string, index: number) => keys[index] ?? "", [keys]);

  const gripKey = (event: KeyboardEvent<HTMLButtonElement>, index: number) => {
    const direction = event.key === "ArrowUp" ? "up" : event.key === "ArrowDown" ? "down" : null;
    if (direction === null || busy) return;
    event.preventDefault();
    moveByKey(index, direction, "grip");
  };

  const renderRow = (module: string, index: number) => {
    const classes = [
      "load-order-row",
      drag.dragging === index ? "dragging" : "",
      drag.dragging !== null && drag.hovered === index ? "drop-target" : "",
    ];
    return (
      <div className={classes.filter(Boolean).join(" ")} {...drag.rowProps(index)}>
        {/* The plain title: a drawn tooltip would stay over the row while the pointer is captured. */}
        <button
          type="button"
          className="grip"
          title="Drag to reorder"
          aria-label={`Drag ${module} to reorder`}
          aria-keyshortcuts="ArrowUp ArrowDown"
          disabled={busy}
          onKeyDown={(event) => gripKey(event, index)}
          {...drag.gripProps(index)}
        >
          <GripVertical size={14} />
        </button>
        <span className="position-chip">{index + 1}</span>
        <span className="order-arrows">
          <button
            type="button"
            className="order-button"
            aria-label={`Move ${module} up`}
            disabled={busy || index === 0}
            onClick={() => moveByKey(index, "up", "up")}
          >
            <ArrowUp size={13} />
          </button>
          <button
            type="button"
            className="order-button"
            aria-label={`Move ${module} down`}
            disabled={busy || index === entries.length - 1}
            onClick={() => moveByKey(index, "down", "down")}
          >
            <ArrowDown size={13} />
          </button>
        </span>
        <span className="load-order-name">{module}</span>
        <span className="load-order-state">{state}</span>
        <button
          type="button"
          className="remove-button"
          aria-label={`Remove ${module} from load order`}
          disabled={busy}
          onClick={() => {
            const next = removeEntry(entries, index);
            if (next) onChange(next);
          }}
        >
          <X size={12} /> Remove
        </button>
      </div>
    );
  };

  return (
    <section className="load-order" aria-label="Load order" ref={section}>
      <h2 className="section-heading">Load order</h2>
      <p className="section-text">{loadOrderDescription(count, otherFolders)}</p>
      <p className="visually-hidden" role="status">
        {moved}
      </p>
      {loading ? (
        <p className="notice">Reading this profile’s mod list…</p>
      ) : entries.length === 0 ? (
        <p className="notice">
          No mods in this profile’s enable list yet. Use + Add mods to browse tallowbox or install a folder. A pack
          installed while creating this profile sets the list to that pack’s order. Until then, Play enables an empty
          list.
        </p>
      ) : (
        <WindowedList
          items={entries}
          itemKey={rowKey}
          estimate={estimateRow}
          renderItem={renderRow}
          label="Load order"
          className="load-order-list"
          inPage
        />
      )}
    </section>
  );
}
