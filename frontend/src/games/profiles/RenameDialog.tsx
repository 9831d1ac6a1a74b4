import { useState } from "react";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { Dialog } from "../../ui/Dialog";
import { canSaveRename, isDuplicateRename, normaliseProfileName, PROFILE_NAME_LIMIT } from "./profileRules";
import { busyControl } from "../../ui/busyControl";

export function RenameDialog({ profile, onClose }: { profile: Profile; onClose(): void }) {
  const { store, actions } = useFrame();
  const [typed, setTyped] = useState(profile.name);
  const [saving, setSaving] = useState(false);
  const siblings = store.state.profiles.filter((p) => p.gameId === profile.gameId);
  const duplicate = isDuplicateRename(normaliseProfileName(typed), profile.name, siblings);

  const save = async () => {
    setSaving(true);
    const saved = await actions.renameProfile(profile.id, typed);
    setSaving(false);
    if (saved) onClose();
  };

  return (
    <Dialog title="Rename profile" backdropLabel="Cancel rename" busy={saving} onClose={onClose}>
      <p>Currently {profile.name}</p>
      <form
        className="dialog-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (canSaveRename(typed, profile.name, siblings, saving)) void save();
        }}
      >
        <label className="field">
          <span>Profile name</span>
          <input
            type="text"
            value={typed}
            maxLength={PROFILE_NAME_LIMIT}
            onChange={(event) => setTyped(event.target.value)}
          />
        </label>
        {duplicate && <p className="field-error">Another profile already uses that name.</p>}
        <div className="dialog-actions">
          <button type="button" className="button" disabled={saving} onClick={onClose}>
            Cancel
          </button>
          <button
            type="submit"
            className="button primary"
            disabled={!canSaveRename(typed, profile.name, siblings, false)}
            {...busyControl(saving)}
          >
            {saving ? "Saving…" : "Save name"}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
