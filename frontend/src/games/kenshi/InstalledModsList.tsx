import { Plus } from "lucide-react";
import { useCallback, useMemo } from "react";
import { type InstalledMod, installedModsSchema } from "./records";
import { EmptyState } from "../../ui/PageHeading";
import { busyControl } from "../../ui/busyControl";
import { WindowedList } from "../../ui/WindowedList";
import type { Profile } from "../../state/schemas";
import { type Inspection, isValid } from "../../state/inspection";
import { useWorkspace } from "../workspace/WorkspaceContext";
import {
  addLabel,
  enableListKeys,
  isHiddenTestModule,
  isInEnableList,
  requirementLines,
  sourceText,
} from "./kenshiTexts";

/** The open profile's side of the list: its entries and the append it may start (not while busy, when its buttons wait). */
export interface EnableListTarget {
  profile: Profile;
  entries: readonly string[];
  busy: boolean;
  onAdd(moduleFilename: string): void;
}

/** The mods an inspection lists, the application's own test module left out. */
function installedMods(inspection: Inspection | null): InstalledMod[] {
  const parsed = installedModsSchema.safeParse(inspection);
  return (parsed.success ? parsed.data.mods : []).filter((mod) => !isHiddenTestModule(mod.moduleFilename));
}

/** A row with its name and file, and the 6 px below it; a requirement line adds to it. */
const estimateRow = (mod: InstalledMod) => 64 + 16 * requirementLines(mod).length;
const modKey = (mod: InstalledMod) => mod.id;

/**
 * The mods the connected Kenshi installation holds, from its inspection. With an open profile each
 * row says whether the profile enables it, or offers to add it; without one, whether it is active.
 */
export function InstalledModsList({ target }: { target?: EnableListTarget }) {
  const { game, connector } = useWorkspace();
  const name = game.displayName;
  // Read once per inspection answer, and the enable list indexed once per list.
  const mods = useMemo(() => installedMods(connector.inspection), [connector.inspection]);
  const active = useMemo(() => mods.filter((mod) => mod.enabled).length, [mods]);
  const entries = target?.entries;
  const enabled = useMemo(() => enableListKeys(entries ?? []), [entries]);
  // With a profile open, only the mods it does not enable yet hold a control (Add to profile).
  const adding = target !== undefined;
  const holdsControl = useCallback(
    (mod: InstalledMod) => adding && !isInEnableList(mod.moduleFilename, enabled),
    [adding, enabled],
  );
  if (connector.loading) return <EmptyState title={`Inspecting ${name}`} text="Reading installed mod metadata…" />;
  if (!isValid(connector.inspection))
    return (
      <EmptyState
        title={`Connect ${name} to see mods`}
        text="Connect the game install first, then mods on disk will show up here."
      />
    );

  const renderRow = (mod: InstalledMod) => (
    <div className="installed-mod-row">
      <div className="installed-mod-text">
        <strong>{mod.displayName}</strong>
        <span>
          {mod.moduleFilename} · {sourceText(mod)}
        </span>
        {requirementLines(mod).map((line) => (
          <span key={line} className="requirement">
            {line}
          </span>
        ))}
      </div>
      {target ? (
        isInEnableList(mod.moduleFilename, enabled) ? (
          <span className="badge ready">In enable list</span>
        ) : (
          <button
            type="button"
            className="button small"
            aria-label={addLabel(mod.moduleFilename)}
            {...busyControl(target.busy)}
            onClick={() => target.onAdd(mod.moduleFilename)}
          >
            <Plus size={12} /> Add to profile
          </button>
        )
      ) : (
        <span className={mod.enabled ? "badge ready" : "badge"}>{mod.enabled ? "Active now" : "Installed"}</span>
      )}
    </div>
  );

  return (
    <section className="installed-mods" aria-label="Installed mods">
      <p className="notice">
        {target
          ? `Add a mod to ${target.profile.name} to include it when you Play. Use + Add mods to install a new folder.`
          : "Open a profile, then use + Add mods to install a folder or browse Discover."}
      </p>
      <div className="section-row">
        <h2 className="section-heading">
          Installed mods <span className="count-chip">{mods.length}</span>
        </h2>
        <span className="section-text">{active} active now</span>
      </div>
      {mods.length === 0 ? (
        <EmptyState
          title="No installed mods found"
          text="The installation contains no discovered local or Workshop mods."
        />
      ) : (
        <WindowedList
          items={mods}
          itemKey={modKey}
          estimate={estimateRow}
          renderItem={renderRow}
          label="Installed mods"
          className="installed-mod-list"
          holdsControl={holdsControl}
          inPage
        />
      )}
    </section>
  );
}
