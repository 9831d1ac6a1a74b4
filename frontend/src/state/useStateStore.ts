import { useEffect, useState, useSyncExternalStore } from "react";
import { type StateStorage, StateStore } from "./store";

/** One store per page, loading once; the component re-renders on every change of it. */
export function useStateStore(storage: StateStorage) {
  const [store] = useState(() => new StateStore(storage));
  useEffect(() => {
    void store.start();
  }, [store]);
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return { ...snapshot, update: store.update, setError: store.setError };
}

export type StateStoreView = ReturnType<typeof useStateStore>;
