import { Plus } from "lucide-react";
import { useState } from "react";
import { useFrame } from "../../context/FrameContext";
import { EmptyState } from "../../ui/PageHeading";
import { recentProfiles } from "../../context/recentLists";
import type { RuntimeChoice } from "../../context/games";
import { ProfileCard } from "../profiles/ProfileCard";
import type { ProfileDialog } from "../profiles/ProfileDialogs";
import { ProfileDialogs, useProfileDialogRequest } from "../profiles/ProfileDialogs";
import { InstallationCard } from "./InstallationCard";
import { useWorkspace } from "./WorkspaceContext";

/** The "Overview" tab: the installation card and the profiles opened or played most recently. */
export function OverviewTab({ newProfile }: { newProfile(runtime: RuntimeChoice): void }) {
  const { store, actions } = useFrame();
  const { game, adapter } = useWorkspace();
  const { packFromEmpty } = adapter;
  const [dialog, setDialog] = useState<ProfileDialog | null>(null);
  const request = useProfileDialogRequest(setDialog);
  const profiles = store.state.profiles.filter((p) => p.gameId === game.id);
  const recents = recentProfiles
    .readForGame(game.id)
    .map((entry) => profiles.find((p) => p.id === entry.profileId))
    .filter((p) => p !== undefined)
    .slice(0, 3);

  return (
    <>
      <InstallationCard />
      <div className="section-row">
        <div>
          <h2 className="section-heading">Recents</h2>
          <p className="section-text">Profiles you opened or played most recently.</p>
        </div>
        {profiles.length > 0 && (
          <button type="button" className="button primary" onClick={() => newProfile("vanilla")}>
            <Plus size={14} /> New profile
          </button>
        )}
      </div>
      {profiles.length === 0 ? (
        <EmptyState title="Ready for your first profile!" text={adapter.texts.firstProfile}>
          <div className="empty-actions">
            {packFromEmpty && (
              <button type="button" className="button" onClick={() => newProfile(packFromEmpty)}>
                Install pack from folder
              </button>
            )}
            <button type="button" className="button primary" onClick={() => newProfile("vanilla")}>
              New profile
            </button>
          </div>
        </EmptyState>
      ) : recents.length === 0 ? (
        <EmptyState
          title="Nothing recent yet"
          text="Open or play a profile and it will show up here for a quick return."
        >
          <button type="button" className="button" onClick={() => actions.setTab("Profiles")}>
            Open profiles
          </button>
        </EmptyState>
      ) : (
        <div className="profile-grid">
          {recents.map((profile) => (
            <ProfileCard key={profile.id} profile={profile} onDialog={request} />
          ))}
        </div>
      )}
      <ProfileDialogs dialog={dialog} onClose={() => setDialog(null)} />
    </>
  );
}
