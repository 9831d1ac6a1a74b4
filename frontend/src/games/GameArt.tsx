import { useState } from "react";
import { type ArtVariant, type GameDefinition, gameArtFor } from "../context/games";

interface GameArtProps {
  game: GameDefinition;
  variant?: ArtVariant;
  className?: string;
}

/** A game's picture, or its initials when it has none or the picture fails to load. */
export function GameArt({ game, variant = "icon", className = "" }: GameArtProps) {
  const source = gameArtFor(game, variant);
  const [failed, setFailed] = useState<string | null>(null);
  if (!source || failed === source) {
    return (
      <span className={`game-art game-initials ${className}`} aria-hidden="true">
        {game.initials}
      </span>
    );
  }
  return (
    <img className={`game-art ${className}`} src={source} alt="" draggable={false} onError={() => setFailed(source)} />
  );
}
