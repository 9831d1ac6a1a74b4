import { Play } from "lucide-react";
import { useCallback, useState } from "react";
import { ProfilePicture } from "../../games/profiles/ProfilePicture";
import { useEachGame } from "../../context/games";
import { RunningSessions } from "../../games/play/RunningSessions";
import { useFrame } from "../../context/FrameContext";
import { recentPlays } from "../../context/recentLists";
import { livePlays, recentPlayLine, storedInstallation } from "./libraryRules";
import { playLabel } from "../../games/profiles/profileRules";
import { PageHeading } from "../../ui/PageHeading";
import { busyControl } from "../../ui/busyControl";

export function PlayPage() {
  const { store, registry, actions } = useFrame();
  const sessions = useEachGame(registry, (adapter) => adapter.useSession, store.setError, true);
  const games = registry.adapters().map((adapter, index) => ({ adapter, session: sessions[index]! }));
  const [plays, setPlays] = useState(() => recentPlays.read());
  const reread = useCallback(() => setPlays(recentPlays.read()), []);

  const rows = livePlays(plays, store.state.profiles);
  const notices = games.flatMap(({ adapter }) => {
    const notice = adapter.PlayNotice;
    const needed =
      notice && rows.some(({ play, profile }) => play.gameId === adapter.game.id && notice.needed(profile));
    return needed ? [{ id: adapter.game.id, View: notice.View }] : [];
  });

  return (
    <div className="page">
      <PageHeading
        eyebrow="LAUNCHER"
        title="Play"
        text="Hop back into what you were playing. Full profile lists stay under each game."
        icon={<Play size={22} />}
      />
      <div className="play-area">
        <section className="play-panel" aria-label="Recently played">
          <h2 className="section-heading">Recently played</h2>
          <p className="section-text">Resume the profiles you launched most recently.</p>
          {notices.map(({ id, View }) => (
            <View key={id} />
          ))}
          {rows.length === 0 ? (
            <div className="play-empty">
              <strong>Nothing to hop back into yet</strong>
              <p>Play a profile from a game and it will show up here for a quick resume.</p>
              <button type="button" className="button primary" onClick={() => actions.showArea("home")}>
                Browse games
              </button>
            </div>
          ) : (
            <div className="recent-plays">
              {rows.map(({ play, profile }) => {
                const game = games.find(({ adapter }) => adapter.game.id === play.gameId);
                const hook = game?.session;
                const running = hook?.isRunning(profile.id) ?? false;
                const installation = storedInstallation(store.state, play.gameId);
                const launch = async () => {
                  if (hook && installation && (await hook.launch(installation.path, profile))) reread();
                };
                return (
                  <div key={profile.id} className="recent-play">
                    <button
                      type="button"
                      className="recent-play-open"
                      onClick={() => actions.openProfileInGame(play.gameId, profile.id)}
                    >
                      <ProfilePicture profile={profile} size="capsule" revision={0} />
                      <span className="recent-play-text">
                        <strong>{profile.name}</strong>
                        <span>{recentPlayLine(game?.adapter, play, profile, running)}</span>
                      </span>
                    </button>
                    {hook ? (
                      <button
                        type="button"
                        className="button primary"
                        disabled={!installation}
                        {...busyControl(running || hook.launching)}
                        onClick={() => void launch()}
                      >
                        <Play size={13} /> {playLabel(running, hook.launching)}
                      </button>
                    ) : (
                      <button type="button" className="button" onClick={() => actions.openGame(play.gameId)}>
                        Open game
                      </button>
                    )}
                  </div>
                );
              })}
            </div>
          )}
        </section>
        <RunningSessions games={games} />
      </div>
    </div>
  );
}
