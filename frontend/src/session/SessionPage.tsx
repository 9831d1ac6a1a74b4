import { Activity } from "lucide-react";
import { inShell } from "../bridge/shell";

/** The live session window's page. */
export function SessionPage() {
  return (
    <main className="session-page">
      <header className="session-header">
        <div className="session-icon">
          <Activity size={18} />
        </div>
        <h1>Valheim session</h1>
      </header>
      <div className="empty-state">
        <strong>No live session</strong>
        <p>{inShell ? "Start Valheim from a profile and its status, log and resource use will show here." : "Live sessions are available in the desktop application."}</p>
      </div>
    </main>
  );
}
