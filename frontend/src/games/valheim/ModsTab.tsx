import { FolderOpen, Plus } from "lucide-react";
import type { ConfigFileSummary, PluginEntry } from "./records";
import { useFrame } from "../../context/FrameContext";
import { EmptyState } from "../../ui/PageHeading";
import { Tooltip } from "../../ui/Tooltip";
import type { Profile } from "../../state/schemas";
import { ResourceMeters } from "../play/ResourceMeters";
import { isBepinexProfile } from "./bepinexProfile";
import { valheimSessionOf } from "./valheimSession";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { cfgButton, configFilesFor, isRuntimeConfig, loadedModsLine, pluginTitle } from "./plugins";

interface ModsTabProps {
  profile: Profile;
  plugins: PluginEntry[];
  files: ConfigFileSummary[];
  running: boolean;
  onAdd(): void;
  onOpenFolder(): void;
  onOpenConfig(fileName: string): void;
}

function SessionFacts({ profile, running }: { profile: Profile; running: boolean }) {
  const session = valheimSessionOf(useWorkspace().session);
  const status = session.status;
  const loaded =
    status?.profileId === profile.id ? loadedModsLine(status.loadedPlugins, status.chainloaderComplete) : null;
  return (
    <>
      {running && <ResourceMeters resources={session.resources} compact />}
      {loaded && <p className="loaded-mods">{loaded}</p>}
    </>
  );
}

export function ModsTab({ profile, plugins, files, running, onAdd, onOpenFolder, onOpenConfig }: ModsTabProps) {
  const { navigation, actions } = useFrame();
  if (!isBepinexProfile(profile)) {
    return (
      <div className="mods-tab">
        <SessionFacts profile={profile} running={running} />
        <p className="notice">
          Default Valheim does not load BepInEx mods. Create a BepInEx profile when you want a modded setup.
        </p>
      </div>
    );
  }
  const runtimeFile = files.find((file) => isRuntimeConfig(file.fileName));
  // The list comes first so that a short window still shows several plugins.
  return (
    <div className="mods-tab">
      <SessionFacts profile={profile} running={running} />
      <div className="section-row">
        <h2 className="section-heading">
          Installed mods <span className="count-chip">{plugins.length}</span>
        </h2>
        <div className="section-actions">
          <button type="button" className="button" onClick={onAdd}>
            <Plus size={14} /> Add mods
          </button>
          <button type="button" className="button" onClick={onOpenFolder}>
            <FolderOpen size={14} /> Open folder
          </button>
        </div>
      </div>
      {plugins.length === 0 ? (
        <EmptyState
          title="No plugins in this profile yet"
          text="This profile has no mods yet. Use Add mods to browse tallowbox, or Open folder to copy plugins in yourself."
        >
          <div className="empty-actions">
            <button type="button" className="button primary" onClick={onAdd}>
              Add mods
            </button>
            <button type="button" className="button" onClick={onOpenFolder}>
              Open folder
            </button>
          </div>
        </EmptyState>
      ) : (
        <ul className="plugin-list">
          {plugins.map((plugin) => {
            const configs = configFilesFor(plugin, files);
            const selected = navigation.selectedModId === plugin.id;
            const cfg = cfgButton(configs.length);
            return (
              <li key={plugin.folderName} className={selected ? "plugin-row selected" : "plugin-row"}>
                <button
                  type="button"
                  className="plugin-select"
                  aria-pressed={selected}
                  onClick={() => actions.selectMod(selected ? null : plugin.id)}
                >
                  <strong>{pluginTitle(plugin)}</strong>
                  <span>{plugin.folderName}</span>
                </button>
                {configs[0] !== undefined && (
                  <Tooltip text={cfg.tooltip} side="left">
                    <button
                      type="button"
                      className="button small"
                      onClick={() => {
                        actions.selectMod(plugin.id);
                        onOpenConfig(configs[0] ?? "");
                      }}
                    >
                      {cfg.label}
                    </button>
                  </Tooltip>
                )}
              </li>
            );
          })}
        </ul>
      )}
      <div className="runtime-row">
        <span className="badge">BepInEx</span>
        <p>BepInEx is the mod runtime for this profile. It is not listed as a normal mod.</p>
        {runtimeFile && (
          <button type="button" className="button small" onClick={() => onOpenConfig(runtimeFile.fileName)}>
            BepInEx.cfg
          </button>
        )}
      </div>
    </div>
  );
}
