import { createContext, type ReactNode, useCallback, useContext, useMemo, useState } from "react";
import { inShell } from "../../bridge/shell";
import { useFrame } from "../../frame/FrameContext";
import type { Profile } from "../../state/schemas";
import { isValid } from "../installation/inspection";
import { dismissalKey } from "../installation/pins";
import { type InstallationConnector, useInstallationConnector } from "../installation/useInstallationConnector";
import { isKenshiProfileRunning } from "../play/kenshiSession";
import { useKenshiSession } from "../play/useKenshiSession";
import { isProfileRunning, useValheimSession, type ValheimSessionHook } from "../play/useValheimSession";
import type { GameDefinition } from "../registry";

/** What the views of one game's workspace share; forgotten when the workspace is left. */
export interface WorkspaceValue {
  game: GameDefinition;
  connector: InstallationConnector;
  session: ValheimSessionHook | null;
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

export function WorkspaceProvider({ game, children }: { game: GameDefinition; children: ReactNode }) {
  const { registry, store, actions } = useFrame();
  const connector = useInstallationConnector(game, registry.adapter(game.id));
  const valheimSession = useValheimSession(store.setError, game.id === "valheim");
  const session = game.id === "valheim" ? valheimSession : null;
  const kenshiGame = game.id === "kenshi";
  const kenshiSession = useKenshiSession(store.setError, kenshiGame);
  const [dismissals, setDismissals] = useState<ReadonlyMap<string, string>>(new Map());
  const [pictureRevision, setPictureRevision] = useState(0);
  const ready = isValid(connector.inspection);
  const { ensurePin } = actions;

  const play = useCallback(
    async (profile: Profile) => {
      const inspection = connector.inspection;
      const launcher = kenshiGame ? kenshiSession : session;
      if (!launcher || !isValid(inspection)) return false;
      void ensurePin(profile.id);
      return launcher.launch(inspection.installation.path, profile);
    },
    [connector.inspection, ensurePin, session, kenshiGame, kenshiSession],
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
      connector,
      session,
      ready,
      launching: kenshiGame ? kenshiSession.launching : (session?.launching ?? false),
      isRunning: (profileId) => (kenshiGame ? isKenshiProfileRunning(kenshiSession.status, profileId) : isProfileRunning(session?.status ?? null, profileId)),
      play,
      dismissals,
      dismissPin,
      pictureRevision,
      bumpPictureRevision: () => setPictureRevision((n) => n + 1),
    }),
    [game, connector, session, kenshiGame, kenshiSession, ready, play, dismissals, dismissPin, pictureRevision],
  );
  return <WorkspaceContext.Provider value={value}>{children}</WorkspaceContext.Provider>;
}

export const previewSuffix = inShell ? "" : " Play needs the desktop app, not the browser preview.";
