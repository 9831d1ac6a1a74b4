import { useState } from "react";
import { type GameDefinition, gameArtFor } from "../../context/games";

/** The game's hero art under a shade, with its logo (or its name when it has none). */
export function LibraryHero({ game, badge }: { game: GameDefinition; badge?: string }) {
  const hero = gameArtFor(game, "hero");
  const logo = gameArtFor(game, "logo");
  const [logoFailed, setLogoFailed] = useState(false);
  return (
    <div
      className={hero ? "library-hero" : "library-hero no-art"}
      style={hero ? { backgroundImage: `url("${hero}")` } : undefined}
    >
      <div className="library-hero-shade" />
      <div className="library-hero-content">
        <h1 className="library-hero-title">
          {logo && !logoFailed ? (
            <img className="library-hero-logo" src={logo} alt={game.displayName} onError={() => setLogoFailed(true)} />
          ) : (
            game.displayName
          )}
        </h1>
      </div>
      {badge && <span className="badge library-hero-badge">{badge}</span>}
    </div>
  );
}
