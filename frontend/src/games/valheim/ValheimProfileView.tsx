import { ImageIcon, MonitorUp, MoreHorizontal, Play, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { valheim } from "../../bridge/valheim";
import { useFrame } from "../../frame/FrameContext";
import { usePopover } from "../../frame/usePopover";
import type { Profile } from "../../state/schemas";
import { installationBuildId } from "../installation/inspection";
import { pinLabel } from "../installation/pins";
import { PictureDialog } from "../profiles/PictureDialog";
import { PinBanner } from "../profiles/PinBanner";
import type { ProfileDialog } from "../profiles/ProfileCard";
import { playLabel } from "../profiles/ProfileCard";
import { ProfileDialogs, useProfileDialogRequest } from "../profiles/ProfileDialogs";
import { ProfilePicture } from "../profiles/ProfilePicture";
import { isBepinexProfile, runtimeLabel } from "../profiles/profileRules";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { AddPanel } from "./AddPanel";
import { ConfigurationTab } from "./ConfigurationTab";
import { DetailsTab } from "./DetailsTab";
import { ModsTab } from "./ModsTab";
import { headerLine, shownPlugins } from "./plugins";
import { useConfigFiles } from "./useConfigFiles";
import { refreshProfileMods } from "./usePluginSync";
import { useProfilePlugins } from "./useProfilePlugins";

export type ProfileTab = "Mods" | "Configuration" | "Details";
const TABS: ProfileTab[] = ["Mods", "Configuration", "Details"];

/** An open Valheim profile; keyed by profile so its tab, panel and lists start fresh for each one. */
export function ValheimProfileView({ profile }: { profile: Profile }) {
  const { actions, store } = useFrame();
  const workspace = useWorkspace();
  const { connector, session, pictureRevision, bumpPictureRevision } = workspace;
  const bepinex = isBepinexProfile(profile);
  const running = workspace.isRunning(profile.id);
  const [tab, setTab] = useState<ProfileTab>("Mods");
  const [adding, setAdding] = useState(false);
  const [search, setSearch] = useState("");
  const [pickedFile, setPickedFile] = useState<string | null>(null);
  const [changingPicture, setChangingPicture] = useState(false);
  const [dialog, setDialog] = useState<ProfileDialog | null>(null);
  const requestDialog = useProfileDialogRequest(setDialog);
  const menu = usePopover<HTMLDivElement>();
  const { plugins, reread } = useProfilePlugins(profile.id, bepinex, profile.mods.length);
  const configs = useConfigFiles(profile.id, true, running);
  const shown = shownPlugins(plugins);
  const buildId = connector.inspection ? installationBuildId(connector.inspection) : undefined;
  const { ensurePin } = actions;

  useEffect(() => {
    if (workspace.ready) void ensurePin(profile.id);
  }, [ensurePin, profile.id, workspace.ready, buildId]);

  const openFolder = async () => {
    store.setError(null);
    menu.setOpen(false);
    const result = await valheim.openProfileFolder(profile.id);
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
        }}
      />
    );
  }

  const pin = pinLabel(profile);
  const gameName = workspace.game.displayName;
  return (
    <div className="opened-profile valheim-profile">
      <nav className="breadcrumb" aria-label="Breadcrumb">
        <button type="button" className="text-button" onClick={() => actions.openProfile(null)}>
          {gameName}
        </button>
        <span aria-hidden="true">/</span>
        <button type="button" className="text-button" onClick={() => actions.openProfile(null)}>
          Profiles
        </button>
        <span aria-hidden="true">/</span>
        <span aria-current="page">{profile.name}</span>
      </nav>
      <PinBanner profile={profile} />
      <button type="button" className="text-button" onClick={() => actions.openProfile(null)}>
        Back to profiles
      </button>
      <header className="profile-header">
        <ProfilePicture profile={profile} size="header" revision={pictureRevision} />
        <div className="profile-header-text">
          <h1>{profile.name}</h1>
          <p>{headerLine(gameName, runtimeLabel(profile), shown.length, pin, running)}</p>
          <button type="button" className="text-button" onClick={() => setChangingPicture(true)}>
            <ImageIcon size={14} /> Change profile picture
          </button>
        </div>
        <div className="profile-header-actions">
          {running && session && (
            <button type="button" className="button" onClick={() => void session.focusSession()}>
              <MonitorUp size={14} /> Focus session
            </button>
          )}
          <button
            type="button"
            className="button primary play-button"
            disabled={!workspace.ready || session === null || workspace.launching || running}
            onClick={() => void workspace.play(profile)}
          >
            <Play size={14} /> {playLabel(running, workspace.launching, false)}
          </button>
          {bepinex && (
            <button type="button" className="button" onClick={() => setAdding(true)}>
              <Plus size={14} /> Add mods
            </button>
          )}
          <div className="popover-host" ref={menu.ref}>
            <button type="button" className="icon-button" aria-label="More profile actions" aria-expanded={menu.open} onClick={() => menu.setOpen(!menu.open)}>
              <MoreHorizontal size={16} />
            </button>
            {menu.open && (
              <div className="popover menu" role="menu">
                {bepinex && (
                  <button type="button" role="menuitem" onClick={() => void openFolder()}>
                    Open folder
                  </button>
                )}
                <button type="button" role="menuitem" onClick={() => (menu.setOpen(false), setTab("Details"))}>
                  Profile details
                </button>
                <button type="button" role="menuitem" onClick={() => (menu.setOpen(false), requestDialog({ kind: "rename", profile }))}>
                  Rename profile
                </button>
                <button
                  type="button"
                  role="menuitem"
                  className="danger"
                  disabled={running || workspace.launching}
                  onClick={() => (menu.setOpen(false), requestDialog({ kind: "delete", profile }))}
                >
                  Delete profile
                </button>
              </div>
            )}
          </div>
        </div>
      </header>
      <nav className="tabs" aria-label="Profile sections">
        {TABS.map((name) => (
          <button type="button" key={name} className={name === tab ? "tab selected" : "tab"} aria-current={name === tab ? "page" : undefined} onClick={() => setTab(name)}>
            {name}
          </button>
        ))}
      </nav>
      <section className="tab-panel" aria-label={tab}>
        {tab === "Mods" && (
          <ModsTab
            profile={profile}
            plugins={shown}
            files={configs.list?.files ?? []}
            running={running}
            onAdd={() => setAdding(true)}
            onOpenFolder={() => void openFolder()}
            onOpenConfig={openConfig}
          />
        )}
        {tab === "Configuration" && (
          <ConfigurationTab profileId={profile.id} list={configs.list} loading={configs.loading} picked={pickedFile} onPick={setPickedFile} running={running} />
        )}
        {tab === "Details" && <DetailsTab profile={profile} modCount={shown.length} onOpenFolder={() => void openFolder()} />}
      </section>
      {changingPicture && <PictureDialog profile={profile} onClose={() => setChangingPicture(false)} onWritten={bumpPictureRevision} />}
      <ProfileDialogs dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}
