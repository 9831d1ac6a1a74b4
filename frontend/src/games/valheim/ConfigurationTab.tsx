import type { ConfigFileList } from "./records";
import { ConfigEditor } from "./config/ConfigEditor";
import { configFileLabel, selectedConfigFile } from "./plugins";

interface ConfigurationTabProps {
  profileId: string;
  list: ConfigFileList | null;
  loading: boolean;
  picked: string | null;
  onPick(fileName: string): void;
  running: boolean;
}

export function ConfigurationTab({ profileId, list, loading, picked, onPick, running }: ConfigurationTabProps) {
  if (!list)
    return (
      <p className="muted">
        {loading
          ? "Reading profile configuration…"
          : "Launch this profile once so BepInEx can generate configuration files."}
      </p>
    );
  if (!list.generated)
    return (
      <p className="notice">
        {list.explanation || "Launch this profile once so BepInEx can generate configuration files."}
      </p>
    );
  const selected = selectedConfigFile(list.files, picked);
  return (
    <>
      <fieldset className="button-group config-files" aria-label="Configuration files">
        {list.files.map((file) => (
          <button
            type="button"
            key={file.fileName}
            className={file.fileName === selected ? "chip selected" : "chip"}
            aria-pressed={file.fileName === selected}
            onClick={() => onPick(file.fileName)}
          >
            {configFileLabel(file)}
          </button>
        ))}
      </fieldset>
      {/* A new editor per file, and again when the session starts or ends: the game rewrites its files. */}
      {selected !== null && (
        <ConfigEditor
          key={`${profileId}\u0000${selected}\u0000${running}`}
          profileId={profileId}
          fileName={selected}
          running={running}
        />
      )}
    </>
  );
}
