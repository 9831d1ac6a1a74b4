import { Compass, FolderOpen, Search } from "lucide-react";
import { useMemo } from "react";
import { CatalogBrowser } from "../../catalog/browser/CatalogBrowser";
import type { BrowserMode } from "../../catalog/browser/mode";
import type { Profile } from "../../state/schemas";
import { AddPanelHeading } from "../profiles/AddPanelHeading";
import * as valheim from "./commands";
import { catalogAdd, isListingInstalled } from "./catalogAdd";
import type { PluginEntry } from "./records";

interface AddPanelProps {
  profile: Profile;
  plugins: PluginEntry[];
  search: string;
  setSearch(search: string): void;
  onBack(): void;
  onOpenFolder(): void;
  onDiscover(): void;
  onAdded(): void;
}

/** Adds catalog releases and Tools to a BepInEx profile; the installed test sees BepInEx's own entries too. */
export function AddPanel({
  profile,
  plugins,
  search,
  setSearch,
  onBack,
  onOpenFolder,
  onDiscover,
  onAdded,
}: AddPanelProps) {
  const mode = useMemo<BrowserMode>(
    () => ({
      action: "add",
      profileId: profile.id,
      installed: (name, slug) => isListingInstalled(name, slug, plugins),
      install: async (file) => {
        const result = await valheim.installCatalogRelease({ profileId: profile.id, ...file });
        return result.ok ? { ok: true, value: catalogAdd(result.value) } : result;
      },
      onInstalled: onAdded,
    }),
    [profile.id, plugins, onAdded],
  );
  return (
    <div className="add-panel">
      <AddPanelHeading
        intro="Add installs a release or Tool into this profile. BepInEx is already part of the profile runtime."
        onBack={onBack}
      />
      <div className="add-panel-bar">
        <label className="discover-search">
          <Search size={14} aria-hidden="true" />
          <input
            type="search"
            value={search}
            placeholder="Search mods and Tools"
            aria-label="Search mods and Tools"
            onChange={(event) => setSearch(event.target.value)}
          />
        </label>
        <button type="button" className="button" onClick={onOpenFolder}>
          <FolderOpen size={14} /> Open plugins folder
        </button>
        <button type="button" className="button" onClick={onDiscover}>
          <Compass size={14} /> Open Discover
        </button>
      </div>
      <CatalogBrowser gameId="valheim" search={search} appendTools mode={mode} />
    </div>
  );
}
