import { useFrame } from "../../context/FrameContext";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { DeleteDialog } from "./DeleteDialog";
import { RenameDialog } from "./RenameDialog";
import type { Profile } from "../../state/schemas";

export type ProfileDialog = { kind: "rename" | "delete"; profile: Profile };

/** Opens the asked dialog; a deletion is refused first while the game launches or the profile runs. */
export function useProfileDialogRequest(setDialog: (dialog: ProfileDialog | null) => void) {
  const { store } = useFrame();
  const workspace = useWorkspace();
  return (dialog: ProfileDialog) => {
    if (dialog.kind === "delete") {
      const name = workspace.game.displayName;
      if (workspace.launching) {
        store.setError({
          code: "PROFILE_RUNNING",
          message: `Wait for the current ${name} launch to finish before deleting a profile.`,
        });
        return;
      }
      if (workspace.isRunning(dialog.profile.id)) {
        store.setError({
          code: "PROFILE_RUNNING",
          message: `Exit the live ${name} session for this profile before deleting it.`,
        });
        return;
      }
    }
    setDialog(dialog);
  };
}

export function ProfileDialogs({ dialog, onClose }: { dialog: ProfileDialog | null; onClose(): void }) {
  if (!dialog) return null;
  return dialog.kind === "rename" ? (
    <RenameDialog profile={dialog.profile} onClose={onClose} />
  ) : (
    <DeleteDialog profile={dialog.profile} onClose={onClose} />
  );
}
