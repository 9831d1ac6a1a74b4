import { createContext, type ReactNode, useCallback, useContext, useMemo, useState } from "react";
import { inShell } from "../../bridge/shell";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import type { GameAdapter, GameDefinition, GameSession } from "../../context/games";
import { isValid } from "../../state/inspection";
import { dismissalKey } from "../../state/pins";
import { type InstallationConnector, useInstallationConnector } from "../installation/useInstallationConnector";

/** What the views of one game's workspace share; forgotten when the workspace is left. */
export interface WorkspaceValue {
  game: GameDefinition;
  adapter: GameAdapter;
  connector: InstallationConnector;
  session: GameSession;
  ready: boolean;
  launching: boolean;
  isRunning(profileId: string): boolean;
  play(profile: Profile): Promise<boolean>;
  dismissals: ReadonlyMap<string, string>;
  dismissPin(profile: Profile): void;
  /** Raised after a picture is written, so disk pictures are read again. */
  pictureRevision: number;
  bumpPictureRevision(): void;
}

const WorkspaceContext = createContext<WorkspaceValue | null>(null);

export function useWorkspace(): WorkspaceValue {
  const value = useContext(WorkspaceContext);
  if (!value) throw new Error("useWorkspace outside a game workspace");
  return value;
}

/** Keyed by game by its parent, so the game's own hooks stay the same for its whole life. */
export function WorkspaceProvider({ adapter, children }: { adapter: GameAdapter; children: ReactNode }) {
  const { store, actions } = useFrame();
  const { game } = adapter;
  const connector = useInstallationConnector(game, adapter);
  const session = adapter.useSession(store.setError, true);
  const [dismissals, setDismissals] = useState<ReadonlyMap<string, string>>(new Map());
  const [pictureRevision, setPictureRevision] = useState(0);
  const ready = isValid(connector.inspection);
  const { ensurePin } = actions;

  const play = useCallback(
    async (profile: Profile) => {
      const inspection = connector.inspection;
      if (!isValid(inspection)) return false;
      void ensurePin(profile.id);
      return session.launch(inspection.installation.path, profile);
    },
    [connector.inspection, ensurePin, session],
  );

  const dismissPin = useCallback(
    (profile: Profile) => {
      const inspection = connector.inspection;
      if (!inspection) return;
      setDismissals((old) => new Map(old).set(profile.id, dismissalKey(profile, inspection)));
    },
    [connector.inspection],
  );

  const value = useMemo<WorkspaceValue>(
    () => ({
      game,
      adapter,
      connector,
      session,
      ready,
      launching: session.launching,
      isRunning: session.isRunning,
      play,
      dismissals,
      dismissPin,
      pictureRevision,
      bumpPictureRevision: () => setPictureRevision((n) => n + 1),
    }),
    [game, adapter, connector, session, ready, play, dismissals, dismissPin, pictureRevision],
  );
  return <WorkspaceContext.Provider value={value}>{children}</WorkspaceContext.Provider>;
}

export const previewSuffix = inShell ? "" : " Play needs the desktop app, not the browser preview.";
