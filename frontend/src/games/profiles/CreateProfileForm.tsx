import { ArrowLeft, UserPlus } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useFrame } from "../../context/FrameContext";
import type { RuntimeChoice } from "../../context/games";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { PicturePicker } from "./PicturePicker";
import { randomTemplateId } from "./pictures";
import { createNameError, PROFILE_NAME_LIMIT } from "./profileRules";
import { busyControl } from "../../ui/busyControl";

export function CreateProfileForm({ initialRuntime, onClose }: { initialRuntime: RuntimeChoice; onClose(): void }) {
  const { store, actions } = useFrame();
  const { game, adapter, bumpPictureRevision, ready } = useWorkspace();
  const [name, setName] = useState("");
  const [runtime, setRuntime] = useState<RuntimeChoice>(initialRuntime);
  const [template, setTemplate] = useState(() => randomTemplateId());
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  // The form is where "New profile" leads: the keyboard starts in its name field.
  const nameRef = useRef<HTMLInputElement>(null);
  useEffect(() => nameRef.current?.focus(), []);
  const siblings = store.state.profiles.filter((p) => p.gameId === game.id);
  const pack = adapter.usePackInstall(onClose);
  const installPack = async () => {
    setError(await pack.install(name, runtime, template));
  };

  const create = async () => {
    const problem = createNameError(name, siblings);
    if (problem) {
      setError(problem);
      return;
    }
    setSaving(true);
    const id = await actions.createProfile(game.id, name.trim(), runtime, template);
    if (id === null) {
      setSaving(false);
      return;
    }
    const unprepared = (await adapter.prepareProfile?.(id, runtime)) ?? null;
    if (unprepared) store.setError(unprepared);
    if (adapter.pictures) {
      const failure = await adapter.pictures.write(id, template);
      if (failure) store.setError(failure);
      else bumpPictureRevision();
    }
    setSaving(false);
    onClose();
  };

  return (
    <div className="setup-page">
      <button type="button" className="text-button" onClick={onClose} disabled={saving || pack.running}>
        <ArrowLeft size={14} /> Back to profiles
      </button>
      <form
        className="setup-card"
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <header className="setup-card-head">
          <span className="setup-icon" aria-hidden="true">
            <UserPlus size={20} />
          </span>
          <div>
            <div className="eyebrow">NEW PROFILE</div>
            <h1 className="setup-title">Create a {game.displayName} profile</h1>
            <p>Name this setup and choose the runtime its mods will use.</p>
          </div>
        </header>
        <label className="field">
          <span>Profile name</span>
          <input
            type="text"
            value={name}
            maxLength={PROFILE_NAME_LIMIT}
            placeholder="e.g. Definitive Edition"
            ref={nameRef}
            onChange={(event) => setName(event.target.value)}
          />
        </label>
        <label className="field">
          <span>Runtime</span>
          <select value={runtime} onChange={(event) => setRuntime(event.target.value as RuntimeChoice)}>
            {adapter.runtimeOptions.map((option) => (
              <option key={option.value} value={option.value} disabled={option.disabled}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <p className="field-help">{adapter.runtimeHelp(runtime)}</p>
        <PicturePicker value={template} onChange={setTemplate} disabled={saving} />
        {pack.progress}
        {error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
        <div className="form-actions">
          <button
            type="submit"
            className="button primary"
            disabled={name.trim() === ""}
            {...busyControl(saving || pack.running)}
          >
            Create profile
          </button>
          <button
            type="button"
            className="button"
            disabled={name.trim() === "" || !ready}
            {...busyControl(store.saving || pack.running || saving)}
            onClick={() => void installPack()}
          >
            {pack.running ? "Installing pack…" : "Install pack from folder"}
          </button>
          <button type="button" className="button" onClick={onClose} disabled={saving || pack.running}>
            Cancel
          </button>
        </div>
      </form>
    </div>
  );
}
