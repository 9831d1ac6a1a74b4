import type { GameDefinition } from "../../context/games";
import type { BrowseItem, ToolItem } from "../records";
import { ItemActions } from "./ItemActions";
import { ItemArt } from "./ItemArt";
import { KIND_SINGULAR, openProjectLabel } from "./labels";
import type { BrowserMode } from "./mode";
import type { AddActions, AddRequest } from "./useAddActions";

interface CatalogTileProps {
  item: BrowseItem | ToolItem;
  game: GameDefinition | undefined;
  mode: BrowserMode;
  adds: AddActions;
  request: AddRequest;
  installed: boolean;
  onOpen(): void;
}

export function CatalogTile({ item, game, mode, adds, request, installed, onOpen }: CatalogTileProps) {
  const role = "role" in item ? item.role : null;
  const meta = [game?.displayName ?? item.gameId, KIND_SINGULAR[item.kind], item.version].filter(Boolean).join(" · ");
  return (
    <article className={item.kind === "pack" ? "catalog-tile pack" : "catalog-tile"} aria-label={item.name}>
      <ItemArt iconUrl={item.iconUrl} kind={item.kind} game={game} className="catalog-tile-art" />
      <div className="catalog-tile-body">
        <strong className="catalog-tile-name" title={item.name}>
          {item.name}
        </strong>
        <small className="catalog-tile-meta">{meta}</small>
        {item.summary && <p className="catalog-tile-summary">{item.summary}</p>}
        {role && <small className="catalog-tile-role">{role}</small>}
      </div>
      <div className="catalog-tile-actions">
        <button
          type="button"
          className="text-button catalog-open"
          aria-label={openProjectLabel(item.name)}
          onClick={onOpen}
        >
          Open project
        </button>
        <ItemActions
          mode={mode}
          adds={adds}
          request={request}
          installed={installed}
          onOpenListing={item.kind === "tool" ? onOpen : undefined}
        />
      </div>
    </article>
  );
}
