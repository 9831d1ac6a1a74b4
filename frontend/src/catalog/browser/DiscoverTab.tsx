import { Compass, Search } from "lucide-react";
import { useState } from "react";
import type { GameDefinition } from "../../context/games";
import type { CatalogKind } from "../records";
import { CatalogBrowser } from "./CatalogBrowser";

const FILTERS: { kind: CatalogKind; label: string }[] = [
  { kind: "mod", label: "Mods" },
  { kind: "pack", label: "Packs" },
  { kind: "tool", label: "Tools & Libs" },
];

/** A game's Discover tab: search, kind filters and the catalog browser; it starts on Mods each time. */
export function DiscoverTab({ game }: { game: GameDefinition }) {
  const [kind, setKind] = useState<CatalogKind>("mod");
  const [search, setSearch] = useState("");
  return (
    <div className="discover">
      <div className="discover-heading">
        <div className="discover-icon" aria-hidden="true">
          <Compass size={20} />
        </div>
        <div>
          <div className="eyebrow">{game.displayName.toUpperCase()}</div>
          <h2 className="discover-title">Discover mods and packs</h2>
          <p>Browse published mods, packs, and tools for this game on tallowbox.</p>
        </div>
      </div>
      <div className="discover-controls">
        <label className="discover-search">
          <Search size={15} aria-hidden="true" />
          <input
            type="search"
            value={search}
            placeholder={`Search ${game.displayName} mods, packs, and tools`}
            aria-label={`Search ${game.displayName} mods, packs, and tools`}
            onChange={(event) => setSearch(event.target.value)}
          />
        </label>
        <fieldset className="button-group discover-filters" aria-label="Discovery filters">
          {FILTERS.map((filter) => (
            <button
              type="button"
              key={filter.kind}
              className={filter.kind === kind ? "discover-filter pressed" : "discover-filter"}
              aria-pressed={filter.kind === kind}
              onClick={() => setKind(filter.kind)}
            >
              {filter.label}
            </button>
          ))}
        </fieldset>
      </div>
      <CatalogBrowser gameId={game.id} kind={kind} search={search} />
    </div>
  );
}
