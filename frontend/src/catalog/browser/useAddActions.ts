import { useCallback, useState } from "react";
import { addedNote, addStep, UNVERIFIED_NOTE, withUnverified } from "./labels";
import type { BrowserMode } from "./mode";

export interface AddRequest {
  /** The item's key in the browser (its id). */
  key: string;
  name: string;
  address: string | null;
  contentSha256: string | null;
  sizeBytes: number | null;
  packageSlug: string | null;
  /** Release pages leave out the runtime text. */
  runtimeText: boolean;
}

export interface AddActions {
  busy(key: string): boolean;
  /** An unverified package was pressed once and waits for the second press. */
  confirming(key: string): boolean;
  note(key: string): string;
  add(request: AddRequest): Promise<void>;
}

/** The busy flag and the last note of every item added from the browser. */
export function useAddActions(mode: BrowserMode): AddActions {
  const [busyKeys, setBusyKeys] = useState<ReadonlySet<string>>(new Set());
  const [notes, setNotes] = useState<Readonly<Record<string, string>>>({});
  const [confirmingKeys, setConfirmingKeys] = useState<ReadonlySet<string>>(new Set());
  const setNote = useCallback((key: string, note: string) => setNotes((all) => ({ ...all, [key]: note })), []);
  const setBusy = useCallback(
    (key: string, busy: boolean) =>
      setBusyKeys((keys) => {
        const next = new Set(keys);
        if (busy) next.add(key);
        else next.delete(key);
        return next;
      }),
    [],
  );

  const add = useCallback(
    async (request: AddRequest) => {
      if (mode.action !== "add" || mode.profileId === null) return;
      if (request.address === null) {
        setNote(request.key, "No hosted file yet for this listing.");
        return;
      }
      if (addStep(request.contentSha256, confirmingKeys.has(request.key)) === "confirm") {
        setConfirmingKeys((keys) => new Set(keys).add(request.key));
        setNote(request.key, UNVERIFIED_NOTE);
        return;
      }
      setConfirmingKeys((keys) => {
        const next = new Set(keys);
        next.delete(request.key);
        return next;
      });
      setBusy(request.key, true);
      setNote(request.key, "");
      const result = await mode.install({
        downloadUrl: request.address,
        contentSha256: request.contentSha256,
        sizeBytes: request.sizeBytes,
        packageSlug: request.packageSlug,
      });
      setBusy(request.key, false);
      if (!result.ok) {
        setNote(request.key, result.error.message);
        return;
      }
      setNote(
        request.key,
        withUnverified(addedNote(result.value, request.name, request.runtimeText), request.contentSha256),
      );
      mode.onInstalled?.();
    },
    [mode, confirmingKeys, setNote, setBusy],
  );

  return {
    busy: (key) => busyKeys.has(key),
    confirming: (key) => confirmingKeys.has(key),
    note: (key) => notes[key] ?? "",
    add,
  };
}
