import { FolderOpen, Settings } from "lucide-react";
import { useEffect, useState } from "react";
import { type AppInfo, appInfo as readAppInfo, openAppFolder } from "../../bridge/app";
import { normaliseError } from "../../bridge/errors";
import { inShell } from "../../bridge/shell";
import { useFrame } from "../../context/FrameContext";
import { installationBadge, storedInstallation } from "./libraryRules";
import { announce } from "../../ui/Announcer";
import { PageHeading } from "../../ui/PageHeading";
import { SettingsSwitch } from "./SettingsSwitch";
import { updateStatusLine } from "./updateStatus";
import { busyControl } from "../../ui/busyControl";

const FOLDERS = [
  { folder: "data", label: "Data directory", path: (info: AppInfo) => info.dataDir },
  { folder: "logs", label: "Logs directory", path: (info: AppInfo) => info.logDir },
] as const;

export function SettingsPage() {
  const { store, registry, update } = useFrame();
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [checking, setChecking] = useState(false);
  const { setError } = store;

  useEffect(() => {
    let live = true;
    readAppInfo().then(
      (answer) => live && setInfo(answer),
      (failure: unknown) => live && setError(normaliseError(failure)),
    );
    return () => {
      live = false;
    };
  }, [setError]);

  const recheck = async () => {
    setChecking(true);
    try {
      const result = await update.recheck();
      if (result) announce(updateStatusLine(result));
    } finally {
      setChecking(false);
    }
  };

  const openFolder = async (folder: "data" | "logs") => {
    try {
      await openAppFolder(folder);
    } catch (failure) {
      setError(normaliseError(failure));
    }
  };

  const games = registry.games();

  return (
    <div className="page">
      <PageHeading
        eyebrow="APPLICATION"
        title="Settings"
        text="Your preferences, stored on this device."
        icon={<Settings size={22} />}
      />
      <section className="settings-section" aria-label="Appearance">
        <h2>Appearance</h2>
        <div className="settings-row">
          <div>
            <strong>Theme</strong>
            <p>Dark charcoal with the tallowbox violet accent.</p>
          </div>
          <span className="badge">Dark</span>
        </div>
        <SettingsSwitch setting="restoreWorkspace" title="Restore last game">
          <p>Return to your selected game when the app opens.</p>
        </SettingsSwitch>
        <SettingsSwitch setting="contextPanel" title="Show details panel">
          <p>Keep selected mod and warning details in view.</p>
        </SettingsSwitch>
        <SettingsSwitch setting="profileDeleteSkipTyping" title="Require typing DELETE to delete profiles">
          <p>
            When on, deleting a profile asks you to type DELETE. Turn off only if you already chose &quot;Don&apos;t ask
            me to type DELETE again.&quot;
          </p>
        </SettingsSwitch>
      </section>
      <section className="settings-section" aria-label="Creator Rewards">
        <h2>Creator Rewards</h2>
        <SettingsSwitch
          setting="sharePlaytimeForCreatorRewards"
          title="Opt out of sharing playtime for Creator Rewards"
        >
          <p>
            Playtime for Creator Rewards is covered by the tallowbox user agreement. After you accept that agreement,
            observed play sessions from tallowbox-launched games may be shared with your signed-in account unless you
            opt out here. Launch and play still work if you opt out, or when the network is unavailable.
          </p>
          <p>
            After you accept the user agreement, sharing is on unless you opt out here. Opting out mid-session only
            stops future reward submits; Play is unaffected.
          </p>
        </SettingsSwitch>
      </section>
      <section className="settings-section" aria-label="Game installations">
        <h2>Game installations</h2>
        <div className="notice settings-notice">Choose or change a game folder from that game’s page.</div>
        {games.map((game) => {
          const installation = storedInstallation(store.state, game.id);
          return (
            <div key={game.id} className="settings-row">
              <div>
                <strong>{game.displayName}</strong>
                {installation ? <code className="settings-path">{installation.path}</code> : <p>Not connected</p>}
              </div>
              <span className="badge">{installationBadge(installation)}</span>
            </div>
          );
        })}
      </section>
      <section className="settings-section" aria-label="Application data">
        <h2>Application data</h2>
        <p className="settings-text">
          {[
            "Settings and profiles are stored on this device.",
            ...registry.adapters().map((a) => a.texts.profilesAtPlay),
          ].join(" ")}
        </p>
        {info && (
          <>
            {FOLDERS.map(({ folder, label, path }) => (
              <div key={folder} className="settings-row">
                <div>
                  <strong>{label}</strong>
                  <code className="settings-path">{path(info)}</code>
                </div>
                <button type="button" className="button" disabled={!inShell} onClick={() => void openFolder(folder)}>
                  <FolderOpen size={14} /> Open
                </button>
              </div>
            ))}
            <div className="settings-row">
              <strong>tallowbox desktop</strong>
              <span className="settings-value">v{info.version}</span>
            </div>
          </>
        )}
      </section>
      <section className="settings-section" aria-label="Updates">
        <h2>Updates</h2>
        <div className="settings-row">
          <div>
            <strong>Check for updates</strong>
            <p>
              The launcher also checks automatically when it opens. This button rechecks the published version channel
              now. An update notice never blocks Play.
            </p>
            {update.check && <p className="settings-value">{updateStatusLine(update.check)}</p>}
          </div>
          <button
            type="button"
            className="button"
            disabled={!info}
            {...busyControl(checking)}
            onClick={() => void recheck()}
          >
            {checking ? "Checking…" : "Check for updates"}
          </button>
        </div>
      </section>
    </div>
  );
}
