import { FolderOpen, Plus } from "lucide-react";
import { useMemo } from "react";
import type { ConfigFileSummary, PluginEntry } from "./records";
import { useFrame } from "../../context/FrameContext";
import { EmptyState } from "../../ui/PageHeading";
import { Tooltip } from "../../ui/Tooltip";
import { WindowedList } from "../../ui/WindowedList";
import type { Profile } from "../../state/schemas";
import { ResourceMeters } from "../play/ResourceMeters";
import { isBepinexProfile } from "./bepinexProfile";
import { valheimSessionOf } from "./valheimSession";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { cfgButton, configFileIndex, isRuntimeConfig, loadedModsLine, pluginPlace, pluginTitle } from "./plugins";

/** A plugin row: 58 px and the 6 px below it. */
const ROW_ESTIMATE_PX = 64;
const estimateRow = () => ROW_ESTIMATE_PX;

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
  // Made once per list of files, each plugin's match once, not for each row at each render.
  const configsOf = useMemo(() => configFileIndex(files), [files]);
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
  const renderRow = (plugin: PluginEntry) => {
    const configs = configsOf(plugin);
    const selected = navigation.selectedModId === plugin.id;
    const cfg = cfgButton(configs.length, pluginTitle(plugin));
    return (
      <div className={selected ? "plugin-row selected" : "plugin-row"}>
        <button
          type="button"
          className="plugin-select"
          aria-pressed={selected}
          onClick={() => actions.selectMod(selected ? null : plugin.id)}
        >
          <strong>{pluginTitle(plugin)}</strong>
          <span>{pluginPlace(plugin)}</span>
        </button>
        {configs[0] !== undefined && (
          <Tooltip text={cfg.tooltip} side="left">
            <button
              type="button"
              className="button small"
              aria-label={cfg.name}
              onClick={() => {
                actions.selectMod(plugin.id);
                onOpenConfig(configs[0] ?? "");
              }}
            >
              {cfg.label}
            </button>
          </Tooltip>
        )}
      </div>
    );
  };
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
        <WindowedList
          items={plugins}
          itemKey={pluginPlace}
          estimate={estimateRow}
          renderItem={renderRow}
          label="Installed mods"
          className="plugin-list"
          inPage
        />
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
