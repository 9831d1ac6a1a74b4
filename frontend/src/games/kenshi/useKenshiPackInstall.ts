import { useState } from "react";
import * as kenshi from "./commands";
import { useFrame } from "../../context/FrameContext";
import type { RuntimeChoice } from "../../context/games";
import { isValid } from "../../state/inspection";
import { refreshProfileMods } from "../profiles/profileModsSync";
import { createNameError } from "../profiles/profileRules";
import { useWorkspace } from "../workspace/WorkspaceContext";

/**
 * Makes a Kenshi profile from a pack folder: pick, install the pack's mod folders with its load
 * order under a new profile id, then record the profile and open it. A failed install records no
 * profile (the mod folders it installed before failing stay, with the backups of those they
 * replaced). Answers a form error, or null.
 */
export function useKenshiPackInstall(onDone: () => void) {
  const { store, actions } = useFrame();
  const { connector } = useWorkspace();
  const [running, setRunning] = useState(false);

  const install = async (typed: string, runtime: RuntimeChoice, templateId: string): Promise<string | null> => {
    const inspection = connector.inspection;
    const problem = createNameError(
      typed,
      store.state.profiles.filter((p) => p.gameId === "kenshi"),
    );
    if (problem !== null) return problem;
    if (!isValid(inspection)) return "Connect Kenshi on this PC before installing a pack.";
    store.setError(null);
    const picked = await kenshi.selectPackFolder();
    if (!picked.ok) {
      store.setError(picked.error);
      return null;
    }
    if (picked.value === null) return null;
    setRunning(true);
    try {
      const newId = crypto.randomUUID();
      const applied = await kenshi.applyPackFolder({
        profileId: newId,
        installationPath: inspection.installation.path,
        packFolder: picked.value,
      });
      // The pack's folders may be new on disk even after a failure: the installed list follows a
      // fresh inspection.
      connector.refresh();
      if (!applied.ok) {
        store.setError(applied.error);
        return null;
      }
      const profileId = await actions.createProfile("kenshi", typed.trim(), runtime, templateId, newId);
      if (profileId === null) return null;
      refreshProfileMods();
      onDone();
      actions.setTab("Profiles");
      actions.openProfile(profileId);
      return null;
    } finally {
      setRunning(false);
    }
  };

  return { running, install };
}
