import type { PageError } from "../bridge/errors";

/** The page while the state document loads, or when it could not be loaded. */
export function StartupPage({ error, stateFile }: { error: PageError | null; stateFile: string | null }) {
  if (!error) {
    return (
      <main className="startup">
        <div className="startup-tile">
          <img src="/brand/tallowbox-symbol.svg" alt="" width={52} height={52} />
        </div>
        <div className="startup-word">tallowbox</div>
        <p className="startup-caption">Getting things ready…</p>
        <div className="startup-progress" role="status" aria-label="Loading" />
      </main>
    );
  }
  return (
    <main className="startup startup-failed">
      <img className="startup-wordmark" src="/brand/tallowbox-logo-horizontal.svg" alt="tallowbox" />
      <h1>Local data could not be loaded</h1>
      <p className="startup-error" role="alert">
        {error.message}
      </p>
      {stateFile && (
        <p className="startup-file">
          State file: <code>{stateFile}</code>
        </p>
      )}
      <p>Your saved data has not been overwritten. Check the state file and restart.</p>
      <button type="button" className="button primary" onClick={() => window.location.reload()}>
        Retry
      </button>
    </main>
  );
}
