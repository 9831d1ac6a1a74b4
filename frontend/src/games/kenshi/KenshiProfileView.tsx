import "./kenshi-profile.css";
import { Play, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import type { Profile } from "../../state/schemas";
import { isValid } from "../../state/inspection";
import { pinLabel } from "../../state/pins";
import { ProfileHeader, usePinOnOpen } from "../profiles/ProfileHeader";
import { ProfileMenu } from "../profiles/ProfileMenu";
import { headerLine, playLabel, runtimeLabel } from "../profiles/profileRules";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { InstalledModsList } from "./InstalledModsList";
import { KenshiAddPanel } from "./KenshiAddPanel";
import { installNotice } from "./kenshiTexts";
import { LoadOrderSection } from "./LoadOrderSection";
import { shownModCount } from "./loadOrder";
import { useKenshiProfileMods } from "./useKenshiProfileMods";
import { busyControl } from "../../ui/busyControl";

/** An open Kenshi profile: its enable list in load order, mod installs and Play; keyed by profile. */
export function KenshiProfileView({ profile }: { profile: Profile }) {
  const workspace = useWorkspace();
  const { connector } = workspace;
  // Commands that write into the game folder go only to a valid connected installation.
  const installationPath = isValid(connector.inspection) ? connector.inspection.installation.path : null;
  const ready = installationPath !== null;
  const mods = useKenshiProfileMods(profile, installationPath, connector.refresh);
  const running = workspace.isRunning(profile.id);
  const [adding, setAdding] = useState(false);
  const count = useMemo(() => shownModCount(mods.cfg), [mods.cfg]);
  // The load order takes moves while one is being written (they queue); the rest waits for it.
  const orderBusy = mods.loading || mods.installing || mods.appending || workspace.launching;
  const busy = orderBusy || mods.saving;
  usePinOnOpen(profile.id);

  const install = async () => {
    if (await mods.installFolder()) setAdding(false);
  };

  const play = async () => {
    if (!(await workspace.play(profile))) return;
    void mods.read();
    void mods.readStatus();
  };

  if (adding) {
    return (
      <KenshiAddPanel
        canInstall={ready}
        installing={mods.installing}
        lastInstall={mods.lastInstall}
        onInstall={() => void install()}
        onBack={() => setAdding(false)}
      />
    );
  }

  return (
    <div className="opened-profile kenshi-profile">
      <ProfileHeader
        profile={profile}
        line={headerLine(
          workspace.game.displayName,
          runtimeLabel(profile, workspace.adapter),
          count,
          pinLabel(profile),
          running,
        )}
      >
        <button
          type="button"
          className="button primary play-button"
          disabled={!ready}
          {...busyControl(workspace.launching || running || busy)}
          onClick={() => void play()}
        >
          <Play size={14} /> {playLabel(running, workspace.launching)}
        </button>
        <button
          type="button"
          className="button"
          disabled={!ready || mods.installing || mods.loading}
          onClick={() => setAdding(true)}
        >
          <Plus size={14} /> Add mods
        </button>
        <ProfileMenu profile={profile} deleteBlocked={running || workspace.launching} />
      </ProfileHeader>
      {mods.lastInstall && (
        <p className="notice" role="status">
          {installNotice(mods.lastInstall, false)}
        </p>
      )}
      <LoadOrderSection
        entries={mods.entries}
        count={count}
        otherFolders={mods.otherFolders}
        loading={mods.loading}
        saving={mods.saving}
        busy={orderBusy}
        onChange={(modules) => void mods.setOrder(modules)}
      />
      <InstalledModsList
        target={{ profile, entries: mods.entries, busy, onAdd: (module) => void mods.append(module) }}
      />
    </div>
  );
}
