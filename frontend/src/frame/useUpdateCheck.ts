import { useCallback, useEffect, useState } from "react";
import { type AppInfo, appInfo as readAppInfo } from "../bridge/app";
import { checkForUpdate, dismissUpdate, isUpdateDismissed, type UpdateCheck } from "../services/updateChannel";

/** The application's version and the update check made with it once at start. */
export function useUpdateCheck() {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [check, setCheck] = useState<UpdateCheck | null>(null);
  const [dismissed, setDismissed] = useState(false);

  useEffect(() => {
    let live = true;
    readAppInfo()
      .then(async (value) => {
        if (!live) return;
        setInfo(value);
        const result = await checkForUpdate(value.version);
        if (!live) return;
        setCheck(result);
        if (result.status === "update-available") setDismissed(isUpdateDismissed(result.remote.version));
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const recheck = useCallback(async () => {
    if (!info) return null;
    // The re-check's result replaces the frame's, a failure included; the dismissal read at start stands.
    const result = await checkForUpdate(info.version);
    setCheck(result);
    return result;
  }, [info]);

  const dismiss = useCallback(() => {
    if (check?.status !== "update-available") return;
    dismissUpdate(check.remote.version);
    setDismissed(true);
  }, [check]);

  return { info, check, dismissed, recheck, dismiss };
}
