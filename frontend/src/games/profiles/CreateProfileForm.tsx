import { ArrowLeft, UserPlus } from "lucide-react";
import { useState } from "react";
import { isNativeRequired } from "../../bridge/errors";
import { useFrame } from "../../frame/FrameContext";
import type { RuntimeChoice } from "../../state/factories";
import { useKenshiPackInstall } from "../kenshi/useKenshiPackInstall";
import { prepareBepinex } from "../valheim/bepinexPreparation";
import { PackProgress } from "../valheim/PackProgress";
import { usePackInstall } from "../valheim/usePackInstall";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { RUNTIME_OPTIONS, runtimeHelp } from "./createForm";
import { PicturePicker } from "./PicturePicker";
import { randomTemplateId } from "./pictures";
import { createNameError, PROFILE_NAME_LIMIT } from "./profileRules";
import { writeTemplatePicture } from "./writePicture";

export function CreateProfileForm({ initialRuntime, onClose }: { initialRuntime: RuntimeChoice; onClose(): void }) {
  const { store, actions } = useFrame();
  const { game, bumpPictureRevision, ready } = useWorkspace();
  const [name, setName] = useState("");
  const [runtime, setRuntime] = useState<RuntimeChoice>(initialRuntime);
  const [template, setTemplate] = useState(() => randomTemplateId());
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const siblings = store.state.profiles.filter((p) => p.gameId === game.id);
  const valheimPack = usePackInstall(onClose);
  const kenshiPack = useKenshiPackInstall(onClose);
  const pack = game.id === "kenshi" ? kenshiPack : valheimPack;
  const installPack = async () => {
    setError(game.id === "kenshi" ? await kenshiPack.install(name, runtime, template) : await valheimPack.install(name));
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
    if (game.id === "valheim") {
      if (runtime === "bepinex") {
        const prepared = await prepareBepinex(id);
        if (!prepared.ok && !isNativeRequired(prepared)) store.setError(prepared.error);
      }
      const failure = await writeTemplatePicture(id, template);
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
          <input type="text" value={name} maxLength={PROFILE_NAME_LIMIT} placeholder="e.g. Definitive Edition" autoFocus onChange={(event) => setName(event.target.value)} />
        </label>
        <label className="field">
          <span>Runtime</span>
          <select value={runtime} onChange={(event) => setRuntime(event.target.value as RuntimeChoice)}>
            {(RUNTIME_OPTIONS[game.id] ?? []).map((option) => (
              <option key={option.value} value={option.value} disabled={option.disabled}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <p className="field-help">{runtimeHelp(game.id, runtime)}</p>
        <PicturePicker value={template} onChange={setTemplate} disabled={saving} />
        {valheimPack.progress && <PackProgress step={valheimPack.progress.step} startedAt={valheimPack.progress.startedAt} />}
        {error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
        <div className="form-actions">
          <button type="submit" className="button primary" disabled={name.trim() === "" || saving || pack.running}>
            Create profile
          </button>
          <button
            type="button"
            className="button"
            disabled={store.saving || pack.running || saving || name.trim() === "" || !ready}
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
