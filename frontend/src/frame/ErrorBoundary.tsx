import { Component, type ErrorInfo, type ReactNode } from "react";

interface State {
  failed: boolean;
}

/** Any rendering failure below it replaces the whole interface; nothing is saved or cleared. */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: Error, _info: ErrorInfo): void {
    console.error("Desktop UI failed:", error.name);
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <main className="startup">
        <div className="startup-card">
          <h1>Workspace unavailable</h1>
          <p>An unexpected interface error occurred. Your saved state remains on this device.</p>
          <button type="button" className="button primary" onClick={() => window.location.reload()}>
            Reload
          </button>
        </div>
      </main>
    );
  }
}
