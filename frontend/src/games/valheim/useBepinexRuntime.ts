import { useCallback, useEffect, useRef, useState } from "react";
import * as valheim from "./commands";
import { useFrame } from "../../context/FrameContext";
import { prepareBepinex, runningPreparation } from "./bepinexPreparation";

/**
 * Whether an open BepInEx profile's workspace holds the runtime, and a way to put it there. A
 * profile made while the runtime could not be had (offline, no local package) is repaired here.
 * `missing` is true only when the native side said so, after any preparation of the profile ended.
 */
export function useBepinexRuntime(profileId: string, enabled: boolean) {
  const { store } = useFrame();
  const [missing, setMissing] = useState(false);
  const [installing, setInstalling] = useState(false);
  const current = useRef(profileId);
  current.current = profileId;

  const check = useCallback(async () => {
    const pending = runningPreparation(profileId);
    if (pending) {
      setInstalling(true);
      await pending;
      setInstalling(false);
    }
    const result = await valheim.profileHasBepinex({ profileId });
    if (current.current === profileId) setMissing(result.ok && result.value === false);
  }, [profileId]);

  useEffect(() => {
    setMissing(false);
    if (enabled) void check();
  }, [enabled, check]);

  const install = async () => {
    store.setError(null);
    setInstalling(true);
    const prepared = await prepareBepinex(profileId);
    setInstalling(false);
    if (!prepared.ok) store.setError(prepared.error);
    await check();
  };

  return { missing, installing, install, check };
}
