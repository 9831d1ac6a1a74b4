import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { CommandResult, PageError } from "../../../bridge/errors";
import * as valheim from "../commands";
import type { ConfigDocument, ConfigEntry, ConfigSaveResult } from "../records";
import {
  afterStructuredSave,
  type ConfigAction,
  type Edits,
  entryId,
  type KeptCopy,
  keptCopy,
  saveRequest,
  settingIndex,
} from "./editorRules";

/**
 * One file's document and its edits; failures go to the given error line of the frame, which each
 * action clears first when `errorShown` (clearing an empty line would re-render the whole page),
 * but for a file changed on disk, whose reason stays with the offer to reload it (`stale`).
 */
export function useConfigDocument(
  profileId: string,
  fileName: string,
  setError: (error: PageError | null) => void,
  errorShown: boolean,
) {
  const [doc, setDoc] = useState<ConfigDocument | null>(null);
  const [loading, setLoading] = useState(true);
  const [text, setText] = useState("");
  // Only what the user changed: the loaded file is the clean state, whatever its formatting.
  const [edits, setEdits] = useState<Edits>(new Map());
  const [textMode, showTextMode] = useState(false);
  // After a structured save the document's text is not the file's: the text editor reads the file first.
  const [textRead, setTextRead] = useState(true);
  const [saving, setSaving] = useState(false);
  // A save refused because the file changed on disk offers loading the file as it now is, with the
  // refusal's reason: kept here rather than in the frame's error line, which other actions clear.
  const [stale, setStale] = useState<string | null>(null);
  // Where the last save or restore kept the text it replaced, until the next action or a reload.
  const [kept, setKept] = useState<KeptCopy | null>(null);
  const alive = useRef(true);
  const index = useMemo(() => settingIndex(doc?.entries ?? []), [doc]);
  const clearError = () => {
    if (errorShown) setError(null);
  };

  const load = useCallback(async () => {
    const answer = await valheim.loadConfig({ profileId, fileName });
    if (!alive.current) return null;
    if (!answer.ok) {
      setError(answer.error);
      return null;
    }
    setDoc(answer.value);
    setText(answer.value.text);
    setTextRead(true);
    setEdits(new Map());
    setStale(null);
    return answer.value;
  }, [profileId, fileName, setError]);

  useEffect(() => {
    alive.current = true;
    void load().then((loaded) => {
      if (!alive.current) return;
      setLoading(false);
      if (loaded) showTextMode(loaded.entries.length === 0);
    });
    return () => {
      alive.current = false;
    };
  }, [load]);

  /** Runs `action` and answers whether it was done. */
  const run = async (action: ConfigAction): Promise<boolean> => {
    if (!doc) return false;
    setSaving(true);
    clearError();
    setKept(null);
    const requests: Record<ConfigAction, () => Promise<CommandResult<ConfigSaveResult>>> = {
      save: () => valheim.saveConfig({ profileId, request: { ...saveRequest(doc, textMode, text, edits, index) } }),
      "restore-pack": () =>
        valheim.restorePackDefaults({ profileId, fileName: doc.fileName, expectedHash: doc.contentHash }),
      "restore-mod": () =>
        valheim.restoreModDefaults({ profileId, fileName: doc.fileName, expectedHash: doc.contentHash }),
    };
    const result = await requests[action]();
    if (!alive.current) return false;
    if (!result.ok) {
      setSaving(false);
      if (result.error.code === "CONFIG_CHANGED") setStale(result.error.message);
      else setError(result.error);
      return false;
    }
    setKept(keptCopy(result.value));
    // A structured save's answer and edits hold all the standard editor shows; a text save or a
    // restore changes settings that only the native reader of the file can tell.
    if (action === "save" && !textMode) {
      setDoc(afterStructuredSave(doc, edits, result.value.contentHash));
      setEdits(new Map());
      setTextRead(false);
    } else {
      await load();
    }
    if (alive.current) setSaving(false);
    return true;
  };

  const reload = async () => {
    clearError();
    setKept(null);
    setSaving(true);
    await load();
    if (alive.current) setSaving(false);
  };

  const setTextMode = (on: boolean) => {
    if (!on || textRead) showTextMode(on);
    else void reload().then(() => alive.current && showTextMode(true));
  };

  const discard = () => {
    if (!doc) return;
    setText(doc.text);
    setEdits(new Map());
  };

  const edit = useCallback(
    (entry: ConfigEntry, value: string) => setEdits((old) => new Map(old).set(entryId(entry), value)),
    [],
  );

  return {
    doc,
    index,
    loading,
    text,
    setText,
    edits,
    edit,
    textMode,
    setTextMode,
    saving,
    stale,
    kept,
    dismissKept: () => setKept(null),
    run,
    reload,
    discard,
  };
}
