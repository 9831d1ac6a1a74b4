import { Plus } from "lucide-react";
import { useState } from "react";
import { useFrame } from "../../context/FrameContext";
import { EmptyState } from "../../ui/PageHeading";
import { WindowedGrid } from "../../ui/WindowedGrid";
import type { RuntimeChoice } from "../../context/games";
import { CreateProfileForm } from "../profiles/CreateProfileForm";
import { PROFILE_ROW_ESTIMATE, ProfileCard, profileKey } from "../profiles/ProfileCard";
import type { ProfileDialog } from "../profiles/ProfileDialogs";
import { ProfileDialogs, useProfileDialogRequest } from "../profiles/ProfileDialogs";
import { previewSuffix, useWorkspace } from "./WorkspaceContext";

/** The "Profiles" tab: the library, the creation form, or the open profile. */
export function ProfilesTab({
  form,
  setForm,
}: {
  form: RuntimeChoice | null;
  setForm(runtime: RuntimeChoice | null): void;
}) {
  const { store, navigation } = useFrame();
  const { game, adapter } = useWorkspace();
  const { ProfileView, texts, packFromEmpty } = adapter;
  const [dialog, setDialog] = useState<ProfileDialog | null>(null);
  const request = useProfileDialogRequest(setDialog);
  const profiles = store.state.profiles.filter((p) => p.gameId === game.id);
  const opened = profiles.find((p) => p.id === navigation.openedProfileId);

  if (opened) return <ProfileView key={opened.id} profile={opened} />;
  if (form !== null) return <CreateProfileForm initialRuntime={form} onClose={() => setForm(null)} />;

  return (
    <>
      <p className="notice">{`${texts.profilesNotice}${previewSuffix}`}</p>
      <div className="section-row">
        <h2 className="section-heading">
          Profiles <span className="count-chip">{profiles.length}</span>
        </h2>
        {profiles.length > 0 && (
          <button type="button" className="button primary" onClick={() => setForm("vanilla")}>
            <Plus size={14} /> New profile
          </button>
        )}
      </div>
      {profiles.length === 0 ? (
        <EmptyState title="Build your first setup" text={texts.noProfiles}>
          <div className="empty-actions">
            {packFromEmpty && (
              <button type="button" className="button" onClick={() => setForm(packFromEmpty)}>
                Install pack from folder
              </button>
            )}
            <button type="button" className="button primary" onClick={() => setForm("vanilla")}>
              New profile
            </button>
          </div>
        </EmptyState>
      ) : (
        <WindowedGrid
          items={profiles}
          itemKey={profileKey}
          renderItem={(profile) => <ProfileCard profile={profile} onDialog={request} />}
          label="Profiles"
          className="profile-library"
          rowClassName="profile-grid"
          rowEstimate={PROFILE_ROW_ESTIMATE}
        />
      )}
      <ProfileDialogs dialog={dialog} onClose={() => setDialog(null)} />
    </>
  );
}
