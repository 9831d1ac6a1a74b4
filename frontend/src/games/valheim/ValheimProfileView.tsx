import "./valheim-profile.css";
import { MonitorUp, Play, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import * as valheim from "./commands";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { pinLabel } from "../../state/pins";
import { LaunchOptionsNotice } from "./LaunchOptionsNotice";
import { ProfileHeader, usePinOnOpen } from "../profiles/ProfileHeader";
import { ProfileMenu } from "../profiles/ProfileMenu";
import { refreshProfileMods } from "../profiles/profileModsSync";
import { headerLine, playLabel, runtimeLabel } from "../profiles/profileRules";
import { isBepinexProfile } from "./bepinexProfile";
import { valheimSessionOf } from "./valheimSession";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { AddPanel } from "./AddPanel";
import { ConfigurationTab } from "./ConfigurationTab";
import { DetailsTab } from "./DetailsTab";
import { ModsTab } from "./ModsTab";
import { RuntimeMissingBanner } from "./RuntimeMissingBanner";
import { shownPlugins } from "./plugins";
import { useBepinexRuntime } from "./useBepinexRuntime";
import { useConfigFiles } from "./useConfigFiles";
import { useProfilePlugins } from "./useProfilePlugins";
import { busyControl } from "../../ui/busyControl";

export type ProfileTab = "Mods" | "Configuration" | "Details";
const TABS: ProfileTab[] = ["Mods", "Configuration", "Details"];

/** An open Valheim profile; keyed by profile so its tab, panel and lists start fresh for each one. */
export function ValheimProfileView({ profile }: { profile: Profile }) {
  const { actions, store } = useFrame();
  const workspace = useWorkspace();
  const session = valheimSessionOf(workspace.session);
  const bepinex = isBepinexProfile(profile);
  const running = workspace.isRunning(profile.id);
  const [tab, setTab] = useState<ProfileTab>("Mods");
  const [adding, setAdding] = useState(false);
  const [search, setSearch] = useState("");
  const [pickedFile, setPickedFile] = useState<string | null>(null);
  const { plugins, reread } = useProfilePlugins(profile.id, bepinex, profile.mods.length);
  const configs = useConfigFiles(profile.id, true, running);
  const shown = useMemo(() => shownPlugins(plugins), [plugins]);
  const files = useMemo(() => configs.list?.files ?? [], [configs.list]);
  const runtime = useBepinexRuntime(profile.id, bepinex);
  usePinOnOpen(profile.id);

  const openFolder = async () => {
    store.setError(null);
    const result = await valheim.openProfileFolder({ profileId: profile.id });
    if (!result.ok) {
      store.setError(result.error);
      return;
    }
    refreshProfileMods();
    await reread();
  };

  const openConfig = (fileName: string) => {
    setPickedFile(fileName);
    setTab("Configuration");
  };

  const closeAdd = () => {
    setAdding(false);
    setSearch("");
  };

  if (adding && bepinex) {
    return (
      <AddPanel
        profile={profile}
        plugins={plugins}
        search={search}
        setSearch={setSearch}
        onBack={closeAdd}
        onOpenFolder={() => void openFolder()}
        onDiscover={() => {
          closeAdd();
          actions.setTab("Discover");
        }}
        onAdded={() => {
          refreshProfileMods();
          void reread();
          void runtime.check();
        }}
      />
    );
  }

  const gameName = workspace.game.displayName;
  return (
    <div className="opened-profile valheim-profile">
      <ProfileHeader
        profile={profile}
        line={headerLine(gameName, runtimeLabel(profile, workspace.adapter), shown.length, pinLabel(profile), running)}
      >
        {running && (
          <button type="button" className="button" onClick={() => void session.focusSession()}>
            <MonitorUp size={14} /> Focus session
          </button>
        )}
        <button
          type="button"
          className="button primary play-button"
          disabled={!workspace.ready || runtime.missing}
          {...busyControl(workspace.launching || running)}
          onClick={() => void workspace.play(profile)}
        >
          <Play size={14} /> {playLabel(running, workspace.launching)}
        </button>
        {bepinex && (
          <button type="button" className="button" onClick={() => setAdding(true)}>
            <Plus size={14} /> Add mods
          </button>
        )}
        <ProfileMenu
          profile={profile}
          deleteBlocked={running || workspace.launching}
          items={(close) => (
            <>
              {bepinex && (
                <button type="button" role="menuitem" onClick={() => (close(), void openFolder())}>
                  Open folder
                </button>
              )}
              <button type="button" role="menuitem" onClick={() => (close(), setTab("Details"))}>
                Profile details
              </button>
            </>
          )}
        />
      </ProfileHeader>
      {runtime.missing && (
        <RuntimeMissingBanner installing={runtime.installing} onInstall={() => void runtime.install()} />
      )}
      {bepinex && <LaunchOptionsNotice />}
      <nav className="tabs" aria-label="Profile sections">
        {TABS.map((name) => (
          <button
            type="button"
            key={name}
            className={name === tab ? "tab selected" : "tab"}
            aria-current={name === tab ? "page" : undefined}
            onClick={() => setTab(name)}
          >
            {name}
          </button>
        ))}
      </nav>
      <section className="tab-panel" aria-label={tab}>
        {tab === "Mods" && (
          <ModsTab
            profile={profile}
            plugins={shown}
            files={files}
            running={running}
            onAdd={() => setAdding(true)}
            onOpenFolder={() => void openFolder()}
            onOpenConfig={openConfig}
          />
        )}
        {tab === "Configuration" && (
          <ConfigurationTab
            profileId={profile.id}
            list={configs.list}
            loading={configs.loading}
            picked={pickedFile}
            onPick={setPickedFile}
            running={running}
          />
        )}
        {tab === "Details" && (
          <DetailsTab profile={profile} modCount={shown.length} onOpenFolder={() => void openFolder()} />
        )}
      </section>
    </div>
  );
}
