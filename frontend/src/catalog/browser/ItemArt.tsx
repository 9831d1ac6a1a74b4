import { Package, Wrench } from "lucide-react";
import { useState } from "react";
import type { GameBranding, GameDefinition } from "../../context/games";
import { imageSource } from "../addresses";
import { catalogConfig } from "../config";
import type { CatalogKind } from "../records";

// Only art drawn for a tile's size: the game's 32-pixel icon stretched over a tile looks broken,
// so a tile without its own picture takes the capsule or the hero, else a symbol.
const GAME_ART_ORDER: Record<"pack" | "other", (keyof GameBranding)[]> = {
  pack: ["capsule", "hero"],
  other: ["capsule", "hero"],
};

function artSources(iconUrl: string | null, kind: CatalogKind, game: GameDefinition | undefined): string[] {
  const own = imageSource(iconUrl ?? "", catalogConfig.makerOrigin);
  const fromGame = (
    game ? GAME_ART_ORDER[kind === "pack" ? "pack" : "other"].map((key) => game.branding[key]) : []
  ).filter((source): source is string => typeof source === "string" && source !== "");
  return [...(own ? [own] : []), ...fromGame];
}

/** A tile's picture: its own icon, else its game's art, else a symbol; a picture that fails gives way to the next. */
export function ItemArt({
  iconUrl,
  kind,
  game,
  className,
}: {
  iconUrl: string | null;
  kind: CatalogKind;
  game: GameDefinition | undefined;
  className: string;
}) {
  const sources = artSources(iconUrl, kind, game);
  const [failed, setFailed] = useState<ReadonlySet<string>>(new Set());
  const source = sources.find((candidate) => !failed.has(candidate));
  if (!source) {
    const Glyph = kind === "tool" ? Wrench : Package;
    return (
      <span className={`${className} catalog-art-symbol`} aria-hidden="true">
        <Glyph size={28} strokeWidth={1.6} />
      </span>
    );
  }
  return (
    <img
      className={className}
      src={source}
      alt=""
      loading="lazy"
      draggable={false}
      referrerPolicy="no-referrer"
      onError={() => setFailed((all) => new Set(all).add(source))}
    />
  );
}
