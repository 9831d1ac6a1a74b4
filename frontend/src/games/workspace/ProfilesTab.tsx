import { Plus } from "lucide-react";
import { useState } from "react";
import { useFrame } from "../../frame/FrameContext";
import { EmptyState } from "../../ui/PageHeading";
import type { RuntimeChoice } from "../../state/factories";
import { CreateProfileForm } from "../profiles/CreateProfileForm";
import { KenshiProfileView } from "../kenshi/KenshiProfileView";
import { ValheimProfileView } from "../valheim/ValheimProfileView";
import { ProfileCard, type ProfileDialog } from "../profiles/ProfileCard";
import { ProfileDialogs, useProfileDialogRequest } from "../profiles/ProfileDialogs";
import { previewSuffix, useWorkspace } from "./WorkspaceContext";

const NOTICES: Record<string, string> = {
  kenshi: "Create a profile, add mods, then Play. Install pack from folder is on New profile.",
  valheim: "Create a BepInEx profile, add mods, then Play. Install pack from folder is on New profile.",
};

const EMPTY_TEXTS: Record<string, string> = {
  valheim:
    "Connect Valheim on this PC, then install a local pack from folder or create a BepInEx profile (seeded from the pinned local BepInEx package). Packs copy plugins, nested deps, and config into your tallowbox AppData profile, not the Steam game folder.",
  kenshi: "Create a named profile for one mod setup. Pack and runtime requirements will stay with that profile.",
};

/** The "Profiles" tab: the library, the creation form, or the open profile. */
export function ProfilesTab({ form, setForm }: { form: RuntimeChoice | null; setForm(runtime: RuntimeChoice | null): void }) {
  const { store, navigation } = useFrame();
  const { game } = useWorkspace();
  const [dialog, setDialog] = useState<ProfileDialog | null>(null);
  const request = useProfileDialogRequest(setDialog);
  const profiles = store.state.profiles.filter((p) => p.gameId === game.id);
  const opened = profiles.find((p) => p.id === navigation.openedProfileId);

  if (opened) return opened.gameId === "valheim" ? <ValheimProfileView key={opened.id} profile={opened} /> : <KenshiProfileView key={opened.id} profile={opened} />;
  if (form !== null) return <CreateProfileForm initialRuntime={form} onClose={() => setForm(null)} />;

  return (
    <>
      <p className="notice">{`${NOTICES[game.id] ?? ""}${previewSuffix}`}</p>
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
        <EmptyState title="Build your first setup" text={EMPTY_TEXTS[game.id] ?? ""}>
          <div className="empty-actions">
            {game.id === "valheim" && (
              <button type="button" className="button" onClick={() => setForm("bepinex")}>
                Install pack from folder
              </button>
            )}
            <button type="button" className="button primary" onClick={() => setForm("vanilla")}>
              New profile
            </button>
          </div>
        </EmptyState>
      ) : (
        <div className="profile-grid">
          {profiles.map((profile) => (
            <ProfileCard key={profile.id} profile={profile} onDialog={request} />
          ))}
        </div>
      )}
      <ProfileDialogs dialog={dialog} onClose={() => setDialog(null)} />
    </>
  );
}
