import { ArrowDown, ArrowUp, GripVertical, X } from "lucide-react";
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

/** The profile's enable list, top to bottom, with its grip, position, arrows and Remove per row. */
export function LoadOrderSection({ entries, count, otherFolders, loading, saving, busy, onChange }: LoadOrderSectionProps) {
  const move = (from: number, to: number) => {
    const next = moveEntry(entries, from, to);
    if (next) onChange(next);
  };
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
          No mods in this profile’s enable list yet. Use + Add mods to browse tallowbox or install a folder. A pack installed while creating this profile sets the
          list to that pack’s order. Until then, Play enables an empty list.
        </p>
      ) : (
        <ol className="load-order-list">
          {entries.map((module, index) => {
            const classes = ["load-order-row", drag.dragging === index ? "dragging" : "", drag.dragging !== null && drag.hovered === index ? "drop-target" : ""];
            return (
              <li key={`${index}:${module}`} className={classes.filter(Boolean).join(" ")} {...drag.rowProps(index)}>
                {/* The plain title: a drawn tooltip would stay over the row while the pointer is captured. */}
                <button type="button" className="grip" title="Drag to reorder" aria-label={`Drag ${module} to reorder`} disabled={busy} {...drag.gripProps(index)}>
                  <GripVertical size={14} />
                </button>
                <span className="position-chip">{index + 1}</span>
                <span className="order-arrows">
                  <button type="button" className="icon-button small" aria-label={`Move ${module} up`} disabled={busy || index === 0} onClick={() => move(index, index - 1)}>
                    <ArrowUp size={13} />
                  </button>
                  <button
                    type="button"
                    className="icon-button small"
                    aria-label={`Move ${module} down`}
                    disabled={busy || index === entries.length - 1}
                    onClick={() => move(index, index + 1)}
                  >
                    <ArrowDown size={13} />
                  </button>
                </span>
                <span className="load-order-name">{module}</span>
                <span className="load-order-state">{state}</span>
                <button
                  type="button"
                  className="button small"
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
