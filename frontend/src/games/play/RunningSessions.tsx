import type { GameAdapter, GameSession } from "../../context/games";

/** The Play page's "Running sessions" panel: every live session, each shown by its game. */
export function RunningSessions({ games }: { games: readonly { adapter: GameAdapter; session: GameSession }[] }) {
  const live = games.filter(({ session }) => session.live);
  return (
    <section className="running-sessions" aria-label="Running sessions">
      <h2 className="section-heading">
        <span className={live.length > 0 ? "session-dot live" : "session-dot"} aria-hidden="true" />
        Running sessions
      </h2>
      <p className="section-text">Live sessions appear here while a game is running.</p>
      {live.length > 0 ? (
        live.map(({ adapter, session }) => <adapter.RunningSession key={adapter.game.id} session={session} />)
      ) : (
        <div className="play-empty">
          <strong>No sessions running</strong>
          <p>When a game is running, its session shows up here.</p>
        </div>
      )}
    </section>
  );
}
