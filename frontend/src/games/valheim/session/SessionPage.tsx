import "./session.css";
import { useEffect } from "react";
import { cpuText, memoryText } from "../../play/meters";
import { ResourceMeters } from "../../play/ResourceMeters";
import { SponsorBanner } from "../../../services/sponsor/SponsorBanner";
import { closeSessionWindow } from "./closeWindow";
import { LogView } from "./LogView";
import { pluginLine, resourceLine, sessionTitle, shownSource, statusLine } from "./sessionView";
import { useSessionPolling } from "./useSessionPolling";

/** The live session window's page: whose session, how far BepInEx got, resource use and the logs. */
export function SessionPage() {
  const { data, select } = useSessionPolling();
  const { status, log, resources, error, selected } = data;
  const running = status?.running === true;
  const source = shownSource(selected, log);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") closeSessionWindow();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const plugins = pluginLine(status);
  return (
    <main className="session-page">
      <header className="session-header">
        <div className="session-heading">
          <div className="eyebrow">LIVE SESSION</div>
          <h1>{sessionTitle(status, log)}</h1>
          <p className="session-status-line">{statusLine(status, source?.path)}</p>
        </div>
        <span className={running ? "badge running" : "badge"}>{running ? "Running" : "Idle"}</span>
        <button type="button" className="button" aria-label="Close live session" onClick={closeSessionWindow}>
          Close
        </button>
      </header>
      {error && (
        <p className="session-error" role="alert">
          {error}
        </p>
      )}
      <div className="session-usage-row">
        <section className="session-section" aria-label="Resource usage">
          <div className="session-section-head">
            <h2>Resource usage</h2>
            <span>{resourceLine(running, resources?.processCount)}</span>
          </div>
          <ResourceMeters resources={resources} />
          {running && resources && resources.processes.length > 0 && (
            <ul className="process-rows">
              {resources.processes.map((process) => (
                <li key={process.processId}>
                  <strong>{process.name}</strong>
                  <span>PID {process.processId}</span>
                  <span>{cpuText(process.cpuPercent)}</span>
                  <span>{memoryText(process.memoryBytes)}</span>
                </li>
              ))}
            </ul>
          )}
        </section>
        <SponsorBanner placement="console-popup" className="session-sponsor" />
      </div>
      {plugins && <p className="plugin-line">{plugins}</p>}
      {status?.explanation && <p className="session-explanation">{status.explanation}</p>}
      <LogView log={log} selected={selected} onSelect={select} />
    </main>
  );
}
