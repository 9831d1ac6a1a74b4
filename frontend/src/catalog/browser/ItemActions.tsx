import { Download, Plus } from "lucide-react";
import { ExternalAnchor } from "./ExternalAnchor";
import { addLabel, NOT_CONFIGURED } from "./labels";
import type { BrowserMode } from "./mode";
import type { AddActions, AddRequest } from "./useAddActions";
import { busyControl } from "../../ui/busyControl";

interface ItemActionsProps {
  mode: BrowserMode;
  adds: AddActions;
  request: AddRequest;
  installed: boolean;
  /** Tiles of tools with nothing to add open their listing page instead. */
  onOpenListing?: () => void;
  /** The listing and release pages word a missing file for add mode differently. */
  page?: boolean;
}

function AddButton({ adds, request }: { adds: AddActions; request: AddRequest }) {
  const busy = adds.busy(request.key);
  const note = adds.note(request.key);
  // The second press of an unverified package is the user's own choice, not the suggested one.
  const confirming = adds.confirming(request.key);
  return (
    <div className="catalog-add">
      <button
        type="button"
        className={confirming ? "button catalog-action" : "button primary catalog-action"}
        {...busyControl(busy)}
        onClick={() => void adds.add(request)}
      >
        <Plus size={14} aria-hidden="true" /> {addLabel(busy, confirming)}
      </button>
      {note && (
        <small className={confirming ? "catalog-note caution" : "catalog-note"} role="status">
          {note}
        </small>
      )}
    </div>
  );
}

/** The primary action of a tile, a listing page or a release page. */
export function ItemActions({ mode, adds, request, installed, onOpenListing, page = false }: ItemActionsProps) {
  const adding = mode.action === "add";
  const address = request.address;
  if (adding && installed) return <span className="badge violet catalog-installed">Installed</span>;
  if (adding && address !== null && (!page || mode.profileId !== null))
    return <AddButton adds={adds} request={request} />;
  if (address !== null) {
    return (
      <ExternalAnchor href={address} className="button catalog-action catalog-download">
        {adding ? <Plus size={14} aria-hidden="true" /> : <Download size={14} aria-hidden="true" />}{" "}
        {adding ? "Add" : "Download"}
      </ExternalAnchor>
    );
  }
  if (adding && page)
    return (
      <small className="catalog-missing">
        No hosted file yet. Open plugins folder on the profile and drop the library in manually.
      </small>
    );
  if (adding && onOpenListing) {
    return (
      <button type="button" className="button catalog-action" onClick={onOpenListing}>
        <Plus size={14} aria-hidden="true" /> Add
      </button>
    );
  }
  return <small className="catalog-missing">{NOT_CONFIGURED}</small>;
}
