import { useEffect, useState } from "react";
import * as valheim from "./commands";
import type { ConfigFileList } from "./records";

/** The profile's configuration files, read when it opens and whenever its running flag changes. */
export function useConfigFiles(profileId: string, enabled: boolean, running: boolean) {
  const [list, setList] = useState<ConfigFileList | null>(null);
  const [loading, setLoading] = useState(false);

  // biome-ignore lint/correctness/useExhaustiveDependencies(profileId): another profile's list is dropped at once
  useEffect(() => {
    setList(null);
  }, [profileId]);

  // biome-ignore lint/correctness/useExhaustiveDependencies(running): the files are read again when the game starts or stops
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
