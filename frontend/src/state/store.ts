import { normaliseError, type PageError } from "../bridge/errors";
import { parseStoredState } from "./migration";
import { type AppState, defaultAppState } from "./schemas";
import { serialiseState } from "./serialise";

/** Where the document text is read and written: the state file, or browser storage. */
export interface StateStorage {
  load(): Promise<string | null>;
  save(text: string): Promise<void>;
  /** Where the text lives, in words a user can follow to it (a file path). */
  location(): Promise<string>;
}

export interface StoreSnapshot {
  state: AppState;
  ready: boolean;
  error: PageError | null;
  saving: boolean;
  /** Loading failed: nothing may be saved for the life of the page. */
  loadFailed: boolean;
  /** After a failed load: where the document that failed lives, when that could be found. */
  stateFile: string | null;
}

export type Edit = (document: AppState) => AppState;

export type LoadResult = { ok: true; value: AppState } | { ok: false; error: PageError; stateFile: string | null };

export async function loadState(storage: StateStorage): Promise<LoadResult> {
  try {
    const text = await storage.load();
    return { ok: true, value: text === null ? defaultAppState() : parseStoredState(text) };
  } catch (failure) {
    const stateFile = await storage.location().catch(() => null);
    return { ok: false, error: normaliseError(failure), stateFile };
  }
}

/**
 * The one owner of the state document. Updates run one at a time in the order they were asked
 * for, each on the document the earlier ones committed, and each changing update saves the whole
 * document. Loading never writes; a failed load blocks every save, so the stored file survives.
 */
export class StateStore {
  private snapshot: StoreSnapshot = {
    state: defaultAppState(),
    ready: false,
    error: null,
    saving: false,
    loadFailed: false,
    stateFile: null,
  };
  private committed: AppState = this.snapshot.state;
  private chain: Promise<unknown> = Promise.resolve();
  private pending = 0;
  private readonly listeners = new Set<() => void>();
  private loading: Promise<void> | null = null;
  // The error a failed save showed: a later save that succeeds takes back only that one, never an
  // error a page set meanwhile (a background save must not wipe the reason for the player's next step).
  private saveError: PageError | null = null;

  constructor(private readonly storage: StateStorage) {}

  start(): Promise<void> {
    this.loading ??= loadState(this.storage).then((result) => {
      if (result.ok) {
        this.committed = result.value;
        this.set({ state: result.value, ready: true });
      } else {
        this.set({ error: result.error, loadFailed: true, stateFile: result.stateFile });
      }
    });
    return this.loading;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): StoreSnapshot => this.snapshot;

  setError = (error: PageError | null): void => {
    this.set({ error });
  };

  update = (edit: Edit): Promise<boolean> => {
    if (!this.snapshot.ready) return Promise.resolve(false);
    this.pending += 1;
    this.set({ saving: true });
    const step = this.chain.then(() => this.runStep(edit));
    this.chain = step;
    return step.then((succeeded) => {
      this.pending -= 1;
      if (this.pending === 0) this.set({ saving: false });
      return succeeded;
    });
  };

  private async runStep(edit: Edit): Promise<boolean> {
    try {
      const next = edit(this.committed);
      if (next === this.committed) return true;
      await this.storage.save(serialiseState(next));
      this.committed = next;
      const { error } = this.snapshot;
      this.set({ state: next, error: error === this.saveError ? null : error });
      this.saveError = null;
      return true;
    } catch (failure) {
      this.saveError = normaliseError(failure);
      this.set({ error: this.saveError });
      return false;
    }
  }

  private set(change: Partial<StoreSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...change };
    for (const listener of this.listeners) listener();
  }
}
