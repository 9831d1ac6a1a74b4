import { useState } from "react";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { Dialog } from "../../ui/Dialog";
import { DELETE_WORD } from "./profileRules";
import { busyControl } from "../../ui/busyControl";

export function DeleteDialog({ profile, onClose }: { profile: Profile; onClose(): void }) {
  const { store, actions, registry } = useFrame();
  const skipTyping = store.state.settings.profileDeleteSkipTyping;
  const [typed, setTyped] = useState("");
  const [skipNext, setSkipNext] = useState(false);
  const [busy, setBusy] = useState(false);
  const confirmed = skipTyping || typed === DELETE_WORD;

  const confirm = async () => {
    setBusy(true);
    const deleted = await actions.deleteProfile(profile.id, skipTyping || skipNext);
    setBusy(false);
    if (deleted) onClose();
  };

  return (
    <Dialog title={`Delete ${profile.name}?`} backdropLabel="Cancel delete" busy={busy} warning onClose={onClose}>
      <p className="mono-line">Profile id {profile.id.slice(0, 8)}</p>
      <p className="danger-note">This permanently deletes the profile. It cannot be undone.</p>
      <p>tallowbox will remove the profile from your library{registry.adapter(profile.gameId)?.texts.deletes ?? "."}</p>
      {skipTyping ? (
        <p className="notice">
          You turned off DELETE typing in settings. Confirm below to delete this profile forever.
        </p>
      ) : (
        <>
          <label className="field">
            <span>
              Type <strong>DELETE</strong> to confirm
            </span>
            <input type="text" value={typed} placeholder="DELETE" onChange={(event) => setTyped(event.target.value)} />
          </label>
          <label className="check-field">
            <input type="checkbox" checked={skipNext} onChange={(event) => setSkipNext(event.target.checked)} />
            Don't ask me to type DELETE again
          </label>
        </>
      )}
      <div className="dialog-actions">
        <button type="button" className="button" disabled={busy} onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className="button destructive"
          disabled={!confirmed}
          {...busyControl(busy)}
          onClick={() => void confirm()}
        >
          {busy ? "Deleting…" : "Delete"}
        </button>
      </div>
    </Dialog>
  );
}
