import type { ReactNode } from "react";
import { imageSource } from "../addresses";
import { catalogConfig } from "../config";
import { initials } from "./labels";
import { claimLostFocus } from "../../ui/useFocusRescue";

interface ListingHeaderProps {
  name: string;
  iconUrl: unknown;
  eyebrow: string;
  summary: string;
  children?: ReactNode;
  actions: ReactNode;
}

export function ListingHeader({ name, iconUrl, eyebrow, summary, children, actions }: ListingHeaderProps) {
  const icon = imageSource(iconUrl, catalogConfig.makerOrigin);
  return (
    <header className="listing-header">
      {icon ? (
        <img className="listing-icon" src={icon} alt="" referrerPolicy="no-referrer" />
      ) : (
        <span className="listing-icon listing-initials" aria-hidden="true">
          {initials(name)}
        </span>
      )}
      <div className="listing-title">
        <div className="eyebrow">{eyebrow}</div>
        {/* The game's hero above holds the page's one level-1 heading. Opening the page from a tile
            takes the tile's button away: the focus goes on to the project's name. */}
        <h2 className="listing-name" tabIndex={-1} ref={claimLostFocus}>
          {name}
        </h2>
        {summary && <p>{summary}</p>}
        {children}
      </div>
      <div className="listing-actions">{actions}</div>
    </header>
  );
}
