import { Component, type ReactNode } from "react";
import { closeSessionWindow } from "./closeWindow";

/** Keeps something inside the root when the session view fails, so the window never looks unstarted. */
export class SessionGuard extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override componentDidCatch(error: unknown) {
    console.error("Session UI failed:", error instanceof Error ? error.name : String(error));
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <main className="session-page">
        <div className="eyebrow">LIVE SESSION</div>
        <h1>Session unavailable</h1>
        <p>The live session view failed to load. Close this window and launch again.</p>
        <div className="form-actions">
          <button type="button" className="button" onClick={closeSessionWindow}>
            Close
          </button>
          <button type="button" className="button primary" onClick={() => window.location.reload()}>
            Reload
          </button>
        </div>
      </main>
    );
  }
}
