import { Plus } from "lucide-react";
import { installedModsSchema } from "./records";
import { EmptyState } from "../../ui/PageHeading";
import type { Profile } from "../../state/schemas";
import { isValid } from "../../state/inspection";
import { useWorkspace } from "../workspace/WorkspaceContext";
import { isHiddenTestModule, isInEnableList, requirementLines, sourceText } from "./kenshiTexts";

/** The open profile's side of the list: its entries and the append it may start (not while busy). */
export interface EnableListTarget {
  profile: Profile;
  entries: readonly string[];
  busy: boolean;
  onAdd(moduleFilename: string): void;
}

/**
 * The mods the connected Kenshi installation holds, from its inspection. With an open profile each
 * row says whether the profile enables it, or offers to add it; without one, whether it is active.
 */
export function InstalledModsList({ target }: { target?: EnableListTarget }) {
  const { game, connector } = useWorkspace();
  const name = game.displayName;
  if (connector.loading) return <EmptyState title={`Inspecting ${name}`} text="Reading installed mod metadata…" />;
  if (!isValid(connector.inspection))
    return (
      <EmptyState
        title={`Connect ${name} to see mods`}
        text="Connect the game install first, then mods on disk will show up here."
      />
    );

  const parsed = installedModsSchema.safeParse(connector.inspection);
  const mods = (parsed.success ? parsed.data.mods : []).filter((mod) => !isHiddenTestModule(mod.moduleFilename));
  const active = mods.filter((mod) => mod.enabled).length;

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
        <ul className="installed-mod-list">
          {mods.map((mod) => (
            <li key={mod.id} className="installed-mod-row">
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
                isInEnableList(mod.moduleFilename, target.entries) ? (
                  <span className="badge ready">In enable list</span>
                ) : (
                  <button
                    type="button"
                    className="button small"
                    disabled={target.busy}
                    onClick={() => target.onAdd(mod.moduleFilename)}
                  >
                    <Plus size={12} /> Add to profile
                  </button>
                )
              ) : (
                <span className={mod.enabled ? "badge ready" : "badge"}>
                  {mod.enabled ? "Active now" : "Installed"}
                </span>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
