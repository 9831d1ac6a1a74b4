import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { CommandResult } from "../../bridge/errors";
import { useFrame } from "../../context/FrameContext";
import type { GameAdapter, GameDefinition } from "../../context/games";
import {
  chooseDiscovered,
  differsFromStored,
  type Inspection,
  isMissingFolder,
  isValid,
  missingInspection,
  shownAfterRefusedPick,
  withStoredMethod,
} from "../../state/inspection";

export interface InstallationConnector {
  inspection: Inspection | null;
  loading: boolean;
  refresh(): void;
  chooseFolder(): Promise<void>;
}

const isNativeRequired = (result: CommandResult<unknown>) => !result.ok && result.error.code === "NATIVE_REQUIRED";

/**
 * Finds or re-inspects the game's installation while its workspace is shown, stores a valid one,
 * and hands every shown inspection to the frame. Answers arriving after the workspace was left
 * (or after a newer look started) are dropped.
 */
export function useInstallationConnector(
  game: GameDefinition,
  adapter: GameAdapter | undefined,
): InstallationConnector {
  const { store, actions } = useFrame();
  const stored = store.state.installations.find((entry) => entry.gameId === game.id);
  const storedKey = stored ? JSON.stringify(stored) : "";
  const [inspection, setInspection] = useState<Inspection | null>(null);
  const shownRef = useRef<Inspection | null>(null);
  const [loading, setLoading] = useState(true);
  const generation = useRef(0);
  const storedRef = useRef(stored);
  storedRef.current = stored;
  const { setError } = store;
  // The frame's handlers are remade as the document changes; a new one must not start a new look.
  const frameActions = useRef(actions);
  frameActions.current = actions;
  const persistInspection = useCallback((found: Inspection) => frameActions.current.persistInspection(found), []);

  const show = useCallback((next: Inspection | null) => {
    shownRef.current = next;
    setInspection(next);
    frameActions.current.reportInspection(next);
  }, []);

  const showFailure = useCallback(
    (result: CommandResult<unknown>) => {
      if (!result.ok && !isNativeRequired(result)) setError(result.error);
    },
    [setError],
  );

  const connect = useCallback(async () => {
    if (!adapter) return;
    const mine = ++generation.current;
    const current = storedRef.current;
    if (!current) {
      const discovered = await adapter.detectInstallations();
      if (mine !== generation.current) return;
      setLoading(false);
      if (!discovered.ok) {
        showFailure(discovered);
        return;
      }
      const chosen = chooseDiscovered(discovered.value);
      if (!chosen) return;
      show(chosen);
      if (isValid(chosen)) void persistInspection(chosen);
      return;
    }
    const result = await adapter.inspectInstallation(current.path);
    if (mine !== generation.current) return;
    setLoading(false);
    if (!result.ok) {
      showFailure(result);
      // The stored folder is gone (an unmounted drive, most often): shown as missing, kept stored.
      if (isMissingFolder(result.error.code)) show(missingInspection(current, result.error.message));
      return;
    }
    const found = withStoredMethod(result.value, current);
    show(found);
    if (isValid(found) && differsFromStored(found, current)) void persistInspection(found);
  }, [adapter, persistInspection, show, showFailure]);

  // biome-ignore lint/correctness/useExhaustiveDependencies(storedKey): connects again when the stored installation changes
  useEffect(() => {
    void connect();
  }, [connect, storedKey]);

  useEffect(
    () => () => {
      generation.current += 1;
      frameActions.current.reportInspection(null);
    },
    [],
  );

  const refresh = useCallback(() => {
    setError(null);
    void connect();
  }, [connect, setError]);

  const chooseFolder = useCallback(async () => {
    if (!adapter) return;
    setError(null);
    const picked = await adapter.selectInstallationDirectory();
    if (!picked.ok) {
      showFailure(picked);
      return;
    }
    if (picked.value === null) return;
    const mine = ++generation.current;
    setLoading(true);
    const result = await adapter.inspectInstallation(picked.value);
    if (mine !== generation.current) return;
    setLoading(false);
    if (!result.ok) {
      showFailure(result);
      return;
    }
    const found = result.value;
    if (found.installation.validation.state === "valid") {
      show(found);
      void persistInspection(found);
      return;
    }
    show(shownAfterRefusedPick(shownRef.current, found));
    const message =
      found.installation.validation.diagnostics[0]?.message ??
      `The selected folder is not a valid ${game.displayName} installation.`;
    setError({ code: "INVALID_INSTALLATION", message });
  }, [adapter, game.displayName, persistInspection, setError, show, showFailure]);

  return useMemo(() => ({ inspection, loading, refresh, chooseFolder }), [inspection, loading, refresh, chooseFolder]);
}
