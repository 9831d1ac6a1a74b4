import { describe, expect, it, vi } from "vitest";
import { defaultAppState } from "./schemas";
import { serialiseState } from "./serialise";
import { type StateStorage, StateStore } from "./store";

function memoryStorage(initial: string | null) {
  const saved: string[] = [];
  const storage: StateStorage & { saved: string[]; failNext?: unknown } = {
    saved,
    load: vi.fn(async () => initial),
    location: async () => "/data/state-v1.json",
    save: vi.fn(async (text: string) => {
      if (storage.failNext !== undefined) {
        const failure = storage.failNext;
        storage.failNext = undefined;
        throw failure;
      }
      saved.push(text);
    }),
  };
  return storage;
}

async function readyStore(initial: string | null = null) {
  const storage = memoryStorage(initial);
  const store = new StateStore(storage);
  await store.start();
  return { storage, store };
}

describe("state store", () => {
  it("starts from the default document when nothing is stored, writing nothing", async () => {
    const { storage, store } = await readyStore();
    expect(store.getSnapshot()).toMatchObject({ ready: true, error: null, state: defaultAppState() });
    expect(storage.save).not.toHaveBeenCalled();
  });

  it("applies updates one at a time, in order, each on the previous result", async () => {
    const { storage, store } = await readyStore();
    const first = store.update((doc) => ({ ...doc, lastGameId: "kenshi" }));
    const second = store.update((doc) => ({ ...doc, lastGameId: `${doc.lastGameId}-then-valheim` }));
    expect(store.getSnapshot().saving).toBe(true);
    expect(await Promise.all([first, second])).toEqual([true, true]);
    expect(storage.saved.map((text) => JSON.parse(text).lastGameId)).toEqual(["kenshi", "kenshi-then-valheim"]);
    expect(store.getSnapshot()).toMatchObject({ saving: false, state: { lastGameId: "kenshi-then-valheim" } });
  });

  it("saves nothing for an edit that returns its input", async () => {
    const { storage, store } = await readyStore();
    expect(await store.update((doc) => doc)).toBe(true);
    expect(storage.save).not.toHaveBeenCalled();
  });

  it("keeps the committed document and shows the error when a save fails; the next save clears it", async () => {
    const { storage, store } = await readyStore();
    storage.failNext = { code: "STATE_WRITE", message: "Disk full." };
    expect(await store.update((doc) => ({ ...doc, lastGameId: "kenshi" }))).toBe(false);
    expect(store.getSnapshot()).toMatchObject({
      error: { code: "STATE_WRITE", message: "Disk full." },
      state: { lastGameId: null },
    });
    expect(await store.update((doc) => ({ ...doc, lastGameId: "valheim" }))).toBe(true);
    expect(store.getSnapshot()).toMatchObject({ error: null, state: { lastGameId: "valheim" } });
  });

  // A page's error tells the player's next step: a save that succeeds in the background is not its to clear.
  const refusal = { code: "CONFIG_CHANGED", message: "The file changed outside Tallowbox." };
  it.each<[string, (store: StateStore, storage: ReturnType<typeof memoryStorage>) => Promise<void>]>([
    [
      "while the save is underway",
      async (store, storage) => {
        // The page's refusal comes while the state file is being written.
        vi.mocked(storage.save).mockImplementationOnce(async () => store.setError(refusal));
      },
    ],
    [
      "after the store's own failed save",
      async (store, storage) => {
        storage.failNext = { code: "STATE_WRITE", message: "Disk full." };
        await store.update((doc) => ({ ...doc, lastGameId: "valheim" }));
        store.setError(refusal);
      },
    ],
  ])("a save that succeeds keeps an error a page set %s", async (_, before) => {
    const { storage, store } = await readyStore();
    await before(store, storage);
    expect(await store.update((doc) => ({ ...doc, lastGameId: "kenshi" }))).toBe(true);
    expect(store.getSnapshot()).toMatchObject({ error: refusal, state: { lastGameId: "kenshi" } });
  });

  it("shows an edit that breaks the rules as LOCAL_STATE without saving", async () => {
    const { storage, store } = await readyStore();
    expect(await store.update((doc) => ({ ...doc, lastGameId: "" }))).toBe(false);
    expect(store.getSnapshot().error?.code).toBe("LOCAL_STATE");
    expect(storage.save).not.toHaveBeenCalled();
  });

  it.each([
    ["text that is not JSON", "{", "LOCAL_STATE"],
    ["schema version 3", JSON.stringify({ ...defaultAppState(), schemaVersion: 3 }), "LOCAL_STATE"],
  ])("fails to load %s and never saves afterwards", async (_, text, code) => {
    const { storage, store } = await readyStore(text);
    expect(store.getSnapshot()).toMatchObject({
      ready: false,
      loadFailed: true,
      error: { code },
      stateFile: "/data/state-v1.json",
    });
    expect(await store.update((doc) => ({ ...doc, lastGameId: "kenshi" }))).toBe(false);
    expect(storage.save).not.toHaveBeenCalled();
  });

  it("keeps a native load failure's own code and message", async () => {
    const storage = memoryStorage(null);
    storage.load = async () => {
      throw { code: "STATE_FORMAT", message: "Invalid state file structure. Original data was preserved." };
    };
    const store = new StateStore(storage);
    await store.start();
    expect(store.getSnapshot().error).toEqual({
      code: "STATE_FORMAT",
      message: "Invalid state file structure. Original data was preserved.",
    });
    expect(store.getSnapshot().stateFile).toBe("/data/state-v1.json");
  });

  it("still reports a failed load when the file's place cannot be found", async () => {
    const storage = memoryStorage("{");
    storage.location = async () => {
      throw new Error("no answer");
    };
    const store = new StateStore(storage);
    await store.start();
    expect(store.getSnapshot()).toMatchObject({ loadFailed: true, stateFile: null, error: { code: "LOCAL_STATE" } });
  });

  it("loads a stored document without rewriting it", async () => {
    const stored = serialiseState({ ...defaultAppState(), lastGameId: "valheim" });
    const { storage, store } = await readyStore(stored);
    expect(store.getSnapshot().state.lastGameId).toBe("valheim");
    expect(storage.save).not.toHaveBeenCalled();
  });
});
