import { FolderInput } from "lucide-react";
import type { ModFolderInstall } from "./records";
import { CatalogBrowser } from "../../catalog/browser/CatalogBrowser";
import { DOWNLOAD_MODE } from "../../catalog/browser/mode";
import { AddPanelHeading } from "../profiles/AddPanelHeading";
import { installNotice } from "./kenshiTexts";
import { busyControl } from "../../ui/busyControl";

interface KenshiAddPanelProps {
  canInstall: boolean;
  installing: boolean;
  lastInstall: ModFolderInstall | null;
  onInstall(): void;
  onBack(): void;
}

/** "Add mods" of a Kenshi profile: install a mod folder, or browse the published Kenshi releases. */
export function KenshiAddPanel({ canInstall, installing, lastInstall, onInstall, onBack }: KenshiAddPanelProps) {
  return (
    <div className="add-panel kenshi-add-panel">
      <AddPanelHeading
        intro="Published Kenshi releases are listed here. Install from a folder is still how a file gets into this profile."
        onBack={onBack}
      />
      <div className="install-folder">
        <button
          type="button"
          className="button primary"
          disabled={!canInstall}
          {...busyControl(installing)}
          onClick={onInstall}
        >
          <FolderInput size={14} /> {installing ? "Installing mod…" : "Install mod from folder"}
        </button>
        <p className="field-help">
          Already have a mod folder? This copies it into shared Kenshi mods and adds it to this profile. Play applies
          the enable list when you launch.
        </p>
      </div>
      {lastInstall && (
        <p className="notice" role="status">
          {installNotice(lastInstall, true)}
        </p>
      )}
      <CatalogBrowser gameId="kenshi" mode={DOWNLOAD_MODE} />
    </div>
  );
}
