import { ArrowLeft, ImageIcon, MonitorUp, Play } from "lucide-react";
import { useEffect, useState } from "react";
import { useFrame } from "../../frame/FrameContext";
import { EmptyState } from "../../frame/pages/PageHeading";
import type { Profile } from "../../state/schemas";
import { installationBuildId } from "../installation/inspection";
import { ResourceMeters } from "../play/ResourceMeters";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { PictureDialog } from "./PictureDialog";
import { PinBanner } from "./PinBanner";
import { playLabel, profileLine } from "./ProfileCard";
import { ProfilePicture } from "./ProfilePicture";

/**
 * An open profile: its header, build pin banner and Play. The plugin and load-order views of each
 * game arrive separately; until then the body says so.
 */
export function OpenedProfile({ profile }: { profile: Profile }) {
  const { actions } = useFrame();
  const workspace = useWorkspace();
  const { connector, session, pictureRevision, bumpPictureRevision } = workspace;
  const [changingPicture, setChangingPicture] = useState(false);
  const running = workspace.isRunning(profile.id);
  const buildId = connector.inspection ? installationBuildId(connector.inspection) : undefined;
  const { ensurePin } = actions;

  useEffect(() => {
    if (workspace.ready) void ensurePin(profile.id);
  }, [ensurePin, profile.id, workspace.ready, buildId]);

  return (
    <div className="opened-profile">
      <button type="button" className="text-button" onClick={() => actions.openProfile(null)}>
        <ArrowLeft size={14} /> Back to profiles
      </button>
      <PinBanner profile={profile} />
      <header className="profile-header">
        <ProfilePicture profile={profile} size="header" revision={pictureRevision} />
        <div className="profile-header-text">
          <div className="eyebrow">{workspace.game.displayName.toUpperCase()} PROFILE</div>
          <h1>{profile.name}</h1>
          <p>{profileLine(profile)}</p>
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
        </div>
      </header>
      {session && running && <ResourceMeters resources={session.resources} />}
      <EmptyState title="Profile contents" text="This profile's mods, load order and configuration will show here." />
      {changingPicture && <PictureDialog profile={profile} onClose={() => setChangingPicture(false)} onWritten={bumpPictureRevision} />}
    </div>
  );
}
