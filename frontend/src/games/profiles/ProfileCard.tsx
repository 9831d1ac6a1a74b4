import { Play } from "lucide-react";
import { isNativeRequired } from "../../bridge/errors";
import { useFrame } from "../../context/FrameContext";
import type { GameAdapter } from "../../context/games";
import { Tooltip } from "../../ui/Tooltip";
import type { Profile } from "../../state/schemas";
import { pinLabel } from "../../state/pins";
import { useWorkspace } from "../workspace/WorkspaceContext";
import type { ProfileDialog } from "./ProfileDialogs";
import { ProfileMenu } from "./ProfileMenu";
import { ProfilePicture } from "./ProfilePicture";
import { modCountText, playLabel, runtimeLabel } from "./profileRules";
import { busyControl } from "../../ui/busyControl";

/** A row of cards with the space below it: a 2:3 cover, two lines of text, the state and the buttons. */
export const PROFILE_ROW_ESTIMATE = 358;
export const profileKey = (profile: Profile) => profile.id;

export function profileLine(profile: Profile, game: GameAdapter): string {
  const pin = pinLabel(profile);
  return `${runtimeLabel(profile, game)} · ${modCountText(profile, game)}${pin ? ` · ${pin}` : ""}`;
}

export function ProfileCard({ profile, onDialog }: { profile: Profile; onDialog(dialog: ProfileDialog): void }) {
  const { actions, store } = useFrame();
  const workspace = useWorkspace();
  const folder = workspace.adapter.profileFolder;
  const running = workspace.isRunning(profile.id);

  const open = () => {
    actions.setTab("Profiles");
    actions.openProfile(profile.id);
  };

  const openFolder = async () => {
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
          disabled={!workspace.ready}
          {...busyControl(workspace.launching || running)}
          onClick={() => void workspace.play(profile)}
        >
          <Play size={14} />
          {playLabel(running, workspace.launching, true)}
        </button>
        <ProfileMenu
          profile={profile}
          deleteBlocked={running || workspace.launching}
          onDialog={onDialog}
          items={(close) => (
            <>
              <button type="button" role="menuitem" onClick={() => (close(), open())}>
                Open profile
              </button>
              {folder?.has(profile) && (
                <button type="button" role="menuitem" onClick={() => (close(), void openFolder())}>
                  Open folder
                </button>
              )}
            </>
          )}
        />
      </div>
    </article>
  );
}
