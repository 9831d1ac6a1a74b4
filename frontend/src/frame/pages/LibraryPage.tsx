import { ChevronRight, House, Plus } from "lucide-react";
import { GameArt } from "../../games/GameArt";
import { profileKey } from "../../games/profiles/ProfileCard";
import { ProfilePicture } from "../../games/profiles/ProfilePicture";
import { useFrame } from "../../context/FrameContext";
import { gameRowLine, profileCardLine, storedInstallation } from "./libraryRules";
import { EmptyState, PageHeading } from "../../ui/PageHeading";
import { WindowedGrid } from "../../ui/WindowedGrid";

/** A row of cards with the space below it: a 2:3 cover and two lines of text. */
const LIBRARY_ROW_ESTIMATE = 300;

const HEADINGS = {
  home: {
    eyebrow: "YOUR LIBRARY",
    title: "Home",
    text: "Your games and profiles in one place.",
    icon: <House size={22} />,
  },
  games: {
    eyebrow: "GAMES",
    title: "Add game",
    text: "Connect and manage game installs here.",
    icon: <Plus size={22} />,
  },
};

/** The library body shared by Home and Add game: the games, then every local profile. */
export function LibraryPage({ kind }: { kind: keyof typeof HEADINGS }) {
  const { store, registry, actions } = useFrame();
  const { state } = store;
  const games = registry.games();
  const firstGame = games[0];

  return (
    <div className="page">
      <PageHeading {...HEADINGS[kind]} />
      <section aria-label="Games">
        <h2 className="section-heading library-heading">
          Games <span className="count-chip">{games.length}</span>
        </h2>
        <div className="game-rows">
          {games.map((game) => (
            <button key={game.id} type="button" className="game-row" onClick={() => actions.openGame(game.id)}>
              <GameArt game={game} variant="capsule" className="game-row-art" />
              <span className="game-row-text">
                <strong>{game.displayName}</strong>
                <span>
                  {gameRowLine(
                    state.profiles.filter((profile) => profile.gameId === game.id).length,
                    storedInstallation(state, game.id) !== undefined,
                  )}
                </span>
              </span>
              <span className="badge violet">Supported</span>
              <ChevronRight size={16} className="game-row-arrow" />
            </button>
          ))}
        </div>
        <div className="notice library-notice">
          {registry.namesInText()} are supported now. More games will appear here when ready.
        </div>
      </section>
      <section aria-label="Local profiles">
        <h2 className="section-heading library-heading">
          Local profiles <span className="count-chip">{state.profiles.length} profiles</span>
        </h2>
        {state.profiles.length > 0 ? (
          <WindowedGrid
            items={state.profiles}
            itemKey={profileKey}
            renderItem={(profile) => (
              <button
                type="button"
                className="profile-card profile-card-open library-card"
                onClick={() => actions.openProfileInGame(profile.gameId, profile.id)}
              >
                <ProfilePicture profile={profile} size="card" revision={0} />
                <span className="profile-card-text">
                  <strong>{profile.name}</strong>
                  <span>{profileCardLine(registry.adapter(profile.gameId), profile)}</span>
                </span>
              </button>
            )}
            label="Local profiles"
            className="profile-library"
            rowClassName="profile-grid"
            rowEstimate={LIBRARY_ROW_ESTIMATE}
          />
        ) : (
          <EmptyState title="Make room for your own setups" text="Open a game and create a profile to get started.">
            {firstGame && (
              <button
                type="button"
                className="button primary"
                onClick={() => {
                  actions.openGame(firstGame.id);
                  actions.setTab("Profiles");
                }}
              >
                Open profiles
              </button>
            )}
          </EmptyState>
        )}
      </section>
    </div>
  );
}
