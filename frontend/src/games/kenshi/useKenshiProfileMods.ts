import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { isNativeRequired } from "../../bridge/errors";
import * as kenshi from "./commands";
import type { ModFolderInstall, ModsCfg } from "./records";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { refreshProfileMods } from "../profiles/profileModsSync";
import { modsCfgModules } from "./loadOrder";

/**
 * The open Kenshi profile's enable list and what changes it. The file is read when the profile
 * opens and again whenever the stored list moves (the state poller mirrors outside edits); every
 * change answers the new file, which replaces the shown one. Late answers are dropped.
 */
export function useKenshiProfileMods(profile: Profile, installationPath: string | null, reinspect: () => void) {
  const { store } = useFrame();
  const { setError } = store;
  const profileId = profile.id;
  const [cfg, setCfg] = useState<ModsCfg | null>(null);
  const [pending, setPending] = useState<string[] | null>(null);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [appending, setAppending] = useState(false);
  const [lastInstall, setLastInstall] = useState<ModFolderInstall | null>(null);
  const [otherFolders, setOtherFolders] = useState(0);
  // Raised by every read and every change, so only the newest answer is shown.
  const generation = useRef(0);
  const open = useRef(true);
  useEffect(
    () => () => {
      open.current = false;
    },
    [],
  );

  const show = useCallback((next: ModsCfg) => {
    generation.current += 1;
    setCfg(next);
  }, []);

  const read = useCallback(async () => {
    const mine = ++generation.current;
    const typed = await kenshi.readProfileModsCfg({ profileId });
    if (!open.current) return;
    setLoading(false);
    if (mine !== generation.current) return;
    if (typed.ok) setCfg(typed.value);
    else if (!isNativeRequired(typed)) setError(typed.error);
  }, [profileId, setError]);

  const readStatus = useCallback(async () => {
    if (installationPath === null) return;
    const typed = await kenshi.readSharedInstallStatus({ installationPath, profileId });
    if (!open.current) return;
    if (typed.ok) setOtherFolders(typed.value.otherModFolderCount);
    else if (!isNativeRequired(typed)) setError(typed.error);
  }, [installationPath, profileId, setError]);

  const storedOrder = profile.loadOrder.join("\n");
  // biome-ignore lint/correctness/useExhaustiveDependencies(storedOrder): the file is read again when the stored order changes
  useEffect(() => {
    void read();
  }, [read, storedOrder]);

  const saved = useMemo(() => (cfg ? modsCfgModules(cfg.text) : []), [cfg]);
  const entries = pending ?? saved;
  // The shared install's status follows the file, not a move still being written.
  const savedOrder = saved.join("\n");
  // biome-ignore lint/correctness/useExhaustiveDependencies(savedOrder): the status is read again when the file's order changes
  useEffect(() => {
    void readStatus();
  }, [readStatus, savedOrder]);

  // The new order shows at once, until the file as written replaces it; a refusal puts back the
  // last file written. Changes made while a write is on its way wait for it, and only the newest of
  // them is written next: every press is a move, and the writes never overtake each other.
  const writing = useRef(false);
  const waiting = useRef<string[] | null>(null);
  const setOrder = async (modules: string[]) => {
    setPending(modules);
    if (writing.current) {
      waiting.current = modules;
      return;
    }
    writing.current = true;
    setSaving(true);
    let written: ModsCfg | null = null;
    for (let next: string[] | null = modules; next !== null; ) {
      const typed = await kenshi.setProfileLoadOrder({ profileId, modules: next });
      if (!open.current) return;
      next = waiting.current;
      waiting.current = null;
      if (!typed.ok) {
        setError(typed.error);
        break;
      }
      written = typed.value;
    }
    writing.current = false;
    setSaving(false);
    setPending(null);
    if (written === null) return;
    show(written);
    refreshProfileMods();
  };

  const installFolder = async (): Promise<boolean> => {
    if (installationPath === null) return false;
    setError(null);
    const picked = await kenshi.selectModFolder();
    if (!picked.ok) {
      setError(picked.error);
      return false;
    }
    if (picked.value === null) return false;
    setInstalling(true);
    const typed = await kenshi.installModFolder({ profileId, installationPath, sourceFolder: picked.value });
    if (!open.current) return false;
    setInstalling(false);
    if (!typed.ok) {
      setError(typed.error);
      return false;
    }
    setLastInstall(typed.value);
    show(typed.value.modsCfg);
    reinspect();
    refreshProfileMods();
    void readStatus();
    return true;
  };

  const append = async (module: string) => {
    if (installationPath === null) return;
    setAppending(true);
    const typed = await kenshi.appendProfileMods({ profileId, installationPath, modules: [module] });
    if (!open.current) return;
    setAppending(false);
    if (!typed.ok) {
      setError(typed.error);
      return;
    }
    show(typed.value.modsCfg);
    refreshProfileMods();
  };

  return {
    cfg,
    entries,
    loading,
    saving,
    installing,
    appending,
    lastInstall,
    otherFolders,
    read,
    readStatus,
    setOrder,
    installFolder,
    append,
  };
}
