import { useState } from "react";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { Dialog } from "../../ui/Dialog";
import { PicturePicker } from "./PicturePicker";
import { profileTemplateId } from "./pictures";
import { busyControl } from "../../ui/busyControl";

export function PictureDialog({
  profile,
  onClose,
  onWritten,
}: {
  profile: Profile;
  onClose(): void;
  onWritten(): void;
}) {
  const { store, actions, registry } = useFrame();
  const [choice, setChoice] = useState(profileTemplateId(profile));
  const [saving, setSaving] = useState(false);

  const save = async () => {
    setSaving(true);
    const pictures = registry.adapter(profile.gameId)?.pictures;
    if (pictures) {
      const failure = await pictures.write(profile.id, choice);
      if (failure) {
        store.setError(failure);
        setSaving(false);
        return;
      }
    }
    const saved = await actions.changePicture(profile.id, choice);
    setSaving(false);
    if (!saved) return;
    onWritten();
    onClose();
  };

  return (
    <Dialog title="Change profile picture" backdropLabel="Cancel picture change" busy={saving} onClose={onClose}>
      <p>Choose one of the template pictures for this profile.</p>
      <PicturePicker value={choice} onChange={setChoice} disabled={saving} />
      <div className="dialog-actions">
        <button type="button" className="button" disabled={saving} onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="button primary" {...busyControl(saving)} onClick={() => void save()}>
          {saving ? "Saving…" : "Save"}
        </button>
      </div>
    </Dialog>
  );
}
