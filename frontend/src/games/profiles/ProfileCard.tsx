import { MoreHorizontal, Play } from "lucide-react";
import { isNativeRequired } from "../../bridge/errors";
import { useFrame } from "../../context/FrameContext";
import type { GameAdapter } from "../../context/games";
import { Popover } from "../../ui/Popover";
import { Tooltip } from "../../ui/Tooltip";
import { usePopover } from "../../ui/usePopover";
import type { Profile } from "../../state/schemas";
import { pinLabel } from "../../state/pins";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { ProfilePicture } from "./ProfilePicture";
import { modCountText, runtimeLabel } from "./profileRules";

/** A row of cards with the space below it: a 2:3 cover, two lines of text, the state and the buttons. */
export const PROFILE_ROW_ESTIMATE = 358;
export const profileKey = (profile: Profile) => profile.id;

export type ProfileDialog = { kind: "rename" | "delete"; profile: Profile };

export function profileLine(profile: Profile, game: GameAdapter): string {
  const pin = pinLabel(profile);
  return `${runtimeLabel(profile, game)} · ${modCountText(profile)}${pin ? ` · ${pin}` : ""}`;
}

export function playLabel(running: boolean, launching: boolean, compact: boolean): string {
  if (running) return "Running";
  if (launching) return compact ? "…" : "Launching…";
  return "Play";
}

export function ProfileCard({ profile, onDialog }: { profile: Profile; onDialog(dialog: ProfileDialog): void }) {
  const { actions, store } = useFrame();
  const workspace = useWorkspace();
  const folder = workspace.adapter.profileFolder;
  const menu = usePopover<HTMLDivElement>();
  const running = workspace.isRunning(profile.id);
  const canPlay = workspace.ready && !workspace.launching && !running;

  const open = () => {
    actions.setTab("Profiles");
    actions.openProfile(profile.id);
  };

  const openFolder = async () => {
    menu.close();
    if (!folder) return;
    const result = await folder.open(profile.id);
    if (!result.ok && !isNativeRequired(result)) store.setError(result.error);
  };

  return (
    <article className="profile-card">
      <button type="button" className="profile-card-open" onClick={open}>
        <span className="visually-hidden">Open </span>
        <ProfilePicture profile={profile} size="card" revision={workspace.pictureRevision} />
        <span className="profile-card-text">
          <strong>{profile.name}</strong>
          <span>{profileLine(profile, workspace.adapter)}</span>
        </span>
      </button>
      <div className="profile-card-state">
        <Tooltip text={workspace.ready ? "Installation connected" : "No installation linked"} side="bottom">
          <span className={workspace.ready ? "readiness ready" : "readiness setup"}>
            {workspace.ready ? "Ready" : "Setup"}
            <span className="visually-hidden">
              {workspace.ready ? ", installation connected" : ", no installation linked"}
            </span>
          </span>
        </Tooltip>
        {running && <span className="badge running">Running</span>}
      </div>
      <div className="profile-card-foot">
        <button
          type="button"
          className="button primary play-button"
          disabled={!canPlay}
          onClick={() => void workspace.play(profile)}
        >
          <Play size={14} />
          {playLabel(running, workspace.launching, true)}
        </button>
        <div className="popover-host" ref={menu.ref}>
          <button
            type="button"
            className="icon-button"
            aria-label={`More actions for ${profile.name}`}
            aria-haspopup="menu"
            aria-expanded={menu.open}
            onClick={menu.toggle}
          >
            <MoreHorizontal size={16} />
          </button>
          {menu.open && (
            <Popover state={menu} className="popover menu" role="menu" label={`Actions for ${profile.name}`}>
              <button type="button" role="menuitem" onClick={() => (menu.close(), open())}>
                Open profile
              </button>
              {folder?.has(profile) && (
                <button type="button" role="menuitem" onClick={() => void openFolder()}>
                  Open folder
                </button>
              )}
              <button
                type="button"
                role="menuitem"
                onClick={() => (menu.close(), onDialog({ kind: "rename", profile }))}
              >
                Rename profile
              </button>
              <button
                type="button"
                role="menuitem"
                className="danger"
                disabled={running || workspace.launching}
                onClick={() => (menu.close(), onDialog({ kind: "delete", profile }))}
              >
                Delete profile
              </button>
            </Popover>
          )}
        </div>
      </div>
    </article>
  );
}
