import { ArrowDown, ArrowUp, GripVertical, X } from "lucide-react";
import { useLayoutEffect, useRef } from "react";
import { loadOrderDescription } from "./kenshiTexts";
import { moveEntry, removeEntry } from "./loadOrder";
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

/** A row's key follows its module, so a moved row is the same element in its new place. */
function rowKey(entries: readonly string[], index: number): string {
  const module = entries[index] ?? "";
  const before = entries.slice(0, index).filter((other) => other === module).length;
  return `${module}#${before}`;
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
  };
  // An arrow press keeps the focus on that mod's arrows once the list shows its new place (the
  // same arrow, or the other one when the row reached an end).
  const list = useRef<HTMLOListElement>(null);
  const refocus = useRef<{ module: string; index: number; direction: "up" | "down" } | null>(null);
  const moveByArrow = (index: number, direction: "up" | "down") => {
    const to = direction === "up" ? index - 1 : index + 1;
    refocus.current = { module: entries[index] ?? "", index: to, direction };
    move(index, to);
  };
  useLayoutEffect(() => {
    const want = refocus.current;
    if (!want || busy || entries[want.index] !== want.module) return;
    refocus.current = null;
    const arrows = [
      ...(list.current?.children[want.index]?.querySelectorAll<HTMLButtonElement>(".order-button") ?? []),
    ];
    const [up, down] = arrows;
    const target = [want.direction === "up" ? up : down, want.direction === "up" ? down : up].find(
      (button) => button && !button.disabled,
    );
    target?.focus();
  }, [entries, busy]);
  const drag = useRowDrag(busy, move);
  const state = saving ? "Enabled on Play · saving…" : "Enabled on Play";

  return (
    <section className="load-order" aria-label="Load order">
      <h2 className="section-heading">Load order</h2>
      <p className="section-text">{loadOrderDescription(count, otherFolders)}</p>
      {loading ? (
        <p className="notice">Reading this profile’s mod list…</p>
      ) : entries.length === 0 ? (
        <p className="notice">
          No mods in this profile’s enable list yet. Use + Add mods to browse tallowbox or install a folder. A pack
          installed while creating this profile sets the list to that pack’s order. Until then, Play enables an empty
          list.
        </p>
      ) : (
        <ol className="load-order-list" ref={list}>
          {entries.map((module, index) => {
            const classes = [
              "load-order-row",
              drag.dragging === index ? "dragging" : "",
              drag.dragging !== null && drag.hovered === index ? "drop-target" : "",
            ];
            return (
              <li key={rowKey(entries, index)} className={classes.filter(Boolean).join(" ")} {...drag.rowProps(index)}>
                {/* The plain title: a drawn tooltip would stay over the row while the pointer is captured. */}
                <button
                  type="button"
                  className="grip"
                  title="Drag to reorder"
                  aria-label={`Drag ${module} to reorder`}
                  disabled={busy}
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
                    onClick={() => moveByArrow(index, "up")}
                  >
                    <ArrowUp size={13} />
                  </button>
                  <button
                    type="button"
                    className="order-button"
                    aria-label={`Move ${module} down`}
                    disabled={busy || index === entries.length - 1}
                    onClick={() => moveByArrow(index, "down")}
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
              </li>
            );
          })}
        </ol>
      )}
    </section>
  );
}
