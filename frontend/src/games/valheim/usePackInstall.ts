import { useEffect, useRef, useState } from "react";
import { profileDelete } from "../../bridge/profileDelete";
import * as valheim from "./commands";
import { useFrame } from "../../context/FrameContext";
import { recentProfiles } from "../../context/recentLists";
import { inspectionPin, isValid } from "../../state/inspection";
import { packCompatibility } from "../../state/pins";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { newPackProfile } from "./packProfile";
import { incompatiblePackError, type PackStep, packFormError, uniquePackName } from "./packRules";
import { refreshProfileMods } from "../profiles/profileModsSync";

/**
 * Makes a Valheim profile from a local pack folder: pick, import, install into a new workspace,
 * check against the connected build, record and open. Answers a form error, or null. The copy
 * cannot be stopped once it runs, so the form offers no Cancel meanwhile; when the form was left
 * another way (the rail, a tab), the finished profile is recorded but not opened over what the
 * user went to.
 */
export function usePackInstall(onDone: () => void) {
  const { store, actions } = useFrame();
  const { connector } = useWorkspace();
  const [running, setRunning] = useState(false);
  const [progress, setProgress] = useState<{ step: PackStep; startedAt: number } | null>(null);
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  const toStep = (step: PackStep) => setProgress((now) => ({ step, startedAt: now?.startedAt ?? Date.now() }));
  // Kept for a later view of pack config conflicts; nothing shows them yet.
  const [, setConflicts] = useState<unknown[]>([]);

  const install = async (typed: string): Promise<string | null> => {
    const gameProfiles = store.state.profiles.filter((p) => p.gameId === "valheim");
    const inspection = connector.inspection;
    const problem = packFormError(typed, gameProfiles, isValid(inspection));
    if (problem !== null || !isValid(inspection)) return problem;
    setRunning(true);
    store.setError(null);
    setConflicts([]);
    try {
      const picked = await valheim.selectPackDirectory();
      if (!picked.ok) {
        store.setError(picked.error);
        return null;
      }
      if (picked.value === null) return null;
      const name = uniquePackName(
        typed,
        gameProfiles.map((p) => p.name),
      );
      toStep("import");
      const imported = await valheim.importPack({ sourcePath: picked.value, name });
      if (!imported.ok) {
        store.setError(imported.error);
        return null;
      }
      const pack = imported.value.pack;
      const profileId = crypto.randomUUID();
      toStep("install");
      const installed = await valheim.installPack({ packId: pack.id, profileId });
      if (!installed.ok) {
        store.setError(installed.error);
        return null;
      }
      setConflicts(installed.value.conflicts);
      const pin = inspectionPin(inspection);
      const check = packCompatibility(pack, pin);
      if (check.status === "incompatible") {
        // No profile will point at this workspace, so it is removed rather than left behind.
        await profileDelete.deleteWorkspace("valheim", profileId);
        store.setError(incompatiblePackError(check.reason));
        return null;
      }
      toStep("record");
      const profile = newPackProfile(
        name,
        pack.id,
        profileId,
        pack.mods.map((mod) => mod.id),
        pin,
      );
      const saved = await store.update((doc) => ({
        ...doc,
        lastGameId: "valheim",
        profiles: [...doc.profiles, profile],
      }));
      if (!saved || !shown.current) return null;
      try {
        recentProfiles.record(profile.id, profile.gameId, profile.name, "opened");
      } catch {
        // A full browser storage only loses the recent entry.
      }
      onDone();
      actions.setTab("Profiles");
      actions.openProfile(profile.id);
      refreshProfileMods();
      return null;
    } finally {
      setRunning(false);
      setProgress(null);
    }
  };

  return { running, progress, install };
}
