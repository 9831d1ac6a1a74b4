import { useLayoutEffect, useMemo, useRef, useState } from "react";
import type { SessionLog } from "../records";
import { classifyLog, stackHint } from "./logLines";
import { shownLogText, shownSource } from "./sessionView";

const FOLLOW_SLACK_PX = 48;

/** The live output: a tab per log source, the lines coloured by level, following the end. */
export function LogView({
  log,
  selected,
  onSelect,
}: {
  log: SessionLog | null;
  selected: string | null;
  onSelect(id: string): void;
}) {
  const source = shownSource(selected, log);
  const text = shownLogText(source);
  const lines = useMemo(() => classifyLog(text), [text]);
  const hint = useMemo(() => stackHint(text), [text]);
  const view = useRef<HTMLDivElement>(null);
  const [following, setFollowing] = useState(true);
  const tabs =
    log && log.sources.length > 0
      ? log.sources.map((s) => ({ id: s.id, label: s.displayName }))
      : [{ id: "bepinex", label: "BepInEx" }];
  const shownId = source?.id ?? "bepinex";

  // biome-ignore lint/correctness/useExhaustiveDependencies(text): new lines scroll a following view to the end
  // biome-ignore lint/correctness/useExhaustiveDependencies(shownId): so does another log
  useLayoutEffect(() => {
    const element = view.current;
    if (following && element) element.scrollTop = element.scrollHeight;
  }, [following, text, shownId]);

  const onScroll = () => {
    const element = view.current;
    if (!element) return;
    setFollowing(element.scrollHeight - element.scrollTop - element.clientHeight < FOLLOW_SLACK_PX);
  };

  return (
    <section className="session-section live-output" aria-label="Live output">
      <div className="session-section-head">
        <h2>Live output</h2>
        {source?.path && <span className="session-watching">Watching: {source.path}</span>}
      </div>
      <div className="log-toolbar">
        <div className="tabs log-tabs" role="tablist">
          {tabs.map((tab) => (
            <button
              type="button"
              key={tab.id}
              role="tab"
              aria-selected={tab.id === shownId}
              className={tab.id === shownId ? "tab selected" : "tab"}
              onClick={() => onSelect(tab.id)}
            >
              {tab.label}
            </button>
          ))}
        </div>
        {!following && (
          <button type="button" className="button" onClick={() => setFollowing(true)}>
            Jump to latest
          </button>
        )}
      </div>
      {hint && (
        <p className="stack-hint" role="status">
          {hint}
        </p>
      )}
      <div className="log-view" ref={view} onScroll={onScroll} data-source={shownId}>
        {lines.map((line, index) => (
          // Lines have no identity of their own; their position is stable while the text grows.
          <div key={index} className={`log-line ${line.level}`} data-level={line.level}>
            {line.text === "" ? "\u00a0" : line.text}
          </div>
        ))}
      </div>
    </section>
  );
}
