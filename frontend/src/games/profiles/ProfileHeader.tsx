import { Pencil } from "lucide-react";
import { type ReactNode, useEffect, useState } from "react";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { installationBuildId } from "../../state/inspection";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { PictureDialog } from "./PictureDialog";
import { PinBanner } from "./PinBanner";
import { ProfilePicture } from "./ProfilePicture";

/** Pins the open profile to the connected build once one is known (and again when the build changes). */
export function usePinOnOpen(profileId: string): void {
  const { actions } = useFrame();
  const { connector, ready } = useWorkspace();
  const buildId = connector.inspection ? installationBuildId(connector.inspection) : undefined;
  const { ensurePin } = actions;
  // biome-ignore lint/correctness/useExhaustiveDependencies(buildId): pins again when the connected build changes
  useEffect(() => {
    if (ready) void ensurePin(profileId);
  }, [ensurePin, profileId, ready, buildId]);
}

/**
 * The top of an open profile of either game: the breadcrumb back to the library, the build pin
 * banner, the picture with its change dialog, the name with its line, and the view's own actions.
 */
export function ProfileHeader({ profile, line, children }: { profile: Profile; line: string; children: ReactNode }) {
  const { actions } = useFrame();
  const { game, pictureRevision, bumpPictureRevision } = useWorkspace();
  const [changingPicture, setChangingPicture] = useState(false);
  const back = () => actions.openProfile(null);
  return (
    <>
      <nav className="breadcrumb" aria-label="Breadcrumb">
        <button type="button" className="text-button" onClick={back}>
          {game.displayName}
        </button>
        <span aria-hidden="true">/</span>
        <button type="button" className="text-button" onClick={back}>
          Profiles
        </button>
        <span aria-hidden="true">/</span>
        <span aria-current="page">{profile.name}</span>
        <button type="button" className="text-button breadcrumb-back" onClick={back}>
          Back to profiles
        </button>
      </nav>
      <PinBanner profile={profile} />
      <header className="profile-header">
        <div className="profile-art-frame">
          <ProfilePicture profile={profile} size="header" revision={pictureRevision} />
          <button
            type="button"
            className="picture-edit"
            aria-label="Change profile picture"
            onClick={() => setChangingPicture(true)}
          >
            <Pencil size={12} />
          </button>
        </div>
        <div className="profile-header-text">
          <h1>{profile.name}</h1>
          <p>{line}</p>
        </div>
        <div className="profile-header-actions">{children}</div>
      </header>
      {changingPicture && (
        <PictureDialog profile={profile} onClose={() => setChangingPicture(false)} onWritten={bumpPictureRevision} />
      )}
    </>
  );
}
