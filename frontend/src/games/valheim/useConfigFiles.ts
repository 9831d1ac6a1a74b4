import { useEffect, useState } from "react";
import { valheim } from "./commands";
import type { ConfigFileList } from "./records";

/** The profile's configuration files, read when it opens and whenever its running flag changes. */
export function useConfigFiles(profileId: string, enabled: boolean, running: boolean) {
  const [list, setList] = useState<ConfigFileList | null>(null);
  const [loading, setLoading] = useState(false);

  useEffect(() => {
    setList(null);
  }, [profileId]);

  useEffect(() => {
    if (!enabled) return undefined;
    let alive = true;
    setLoading(true);
    void valheim.listConfigs({ profileId }).then((answer) => {
      if (!alive) return;
      setLoading(false);
      const typed = answer;
      // A failed read keeps the list already shown.
      if (typed.ok) setList(typed.value);
    });
    return () => {
      alive = false;
    };
  }, [profileId, enabled, running]);

  return { list, loading };
}
