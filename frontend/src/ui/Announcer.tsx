import { useEffect, useSyncExternalStore } from "react";

/**
 * The window's one polite live region, for results that appear without moving the focus (a save
 * done, a count of matches, a sign-in finished). A line said twice is a new node each time, so a
 * screen reader speaks it again.
 */
interface Said {
  text: string;
  serial: number;
}

let said: Said = { text: "", serial: 0 };
const listeners = new Set<() => void>();

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Says `text` through the window's live region. */
export function announce(text: string): void {
  said = { text, serial: said.serial + 1 };
  for (const listener of listeners) listener();
}

/** How long a changing line (typed search, switched filter) rests before it is said. */
const SETTLE_MS = 600;

/**
 * Says `line` once it has stood unchanged for a moment, so typing a search says the last count
 * rather than one per keystroke; null says nothing.
 */
export function useSettledAnnouncement(line: string | null): void {
  useEffect(() => {
    if (line === null) return undefined;
    const timer = window.setTimeout(() => announce(line), SETTLE_MS);
    return () => window.clearTimeout(timer);
  }, [line]);
}

/** The live region itself, mounted once in the window's frame. */
export function Announcer() {
  const { text, serial } = useSyncExternalStore(subscribe, () => said);
  return (
    <div id="announcer" className="visually-hidden" role="status">
      <span key={serial}>{text}</span>
    </div>
  );
}
