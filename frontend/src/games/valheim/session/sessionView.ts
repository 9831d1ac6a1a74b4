import type { SessionLog, SessionLogSource, SessionStatus } from "../records";
import { plural } from "../../../ui/plural";

/** The source worth reading first: the launch output for vanilla, else BepInEx's log once it exists. */
export function preferredSource(status: SessionStatus | null, sources: readonly SessionLogSource[]): string {
  const available = (id: string) => sources.some((source) => source.id === id && source.available);
  if (status?.mode === "vanilla") return "launch";
  if (available("bepinex")) return "bepinex";
  if (available("launch")) return "launch";
  return "bepinex";
}

/** The tab to show after a poll, given the one selected before it. */
export function nextSelectedSource(
  selected: string | null,
  status: SessionStatus | null,
  sources: readonly SessionLogSource[],
): string | null {
  const exists = (id: string | null) => id !== null && sources.some((source) => source.id === id);
  if (exists(selected)) {
    const bepinexReady = sources.some((source) => source.id === "bepinex" && source.available);
    return selected === "launch" && bepinexReady && status?.mode !== "vanilla" ? "bepinex" : selected;
  }
  const preferred = preferredSource(status, sources);
  if (exists(preferred)) return preferred;
  return sources[0]?.id ?? null;
}

export function shownSource(selected: string | null, log: SessionLog | null): SessionLogSource | undefined {
  const sources = log?.sources ?? [];
  return sources.find((source) => source.id === selected) ?? sources[0];
}

export const WAITING_FOR_LOG =
  "Waiting for this profile to write log output. BepInEx usually starts after the game window opens.";

export function shownLogText(source: SessionLogSource | undefined): string {
  return source && source.text.trim() !== "" ? source.text : WAITING_FOR_LOG;
}

export function sessionTitle(status: SessionStatus | null, log: SessionLog | null): string {
  return status?.profileName || log?.profileName || "Valheim session";
}

export function statusLine(status: SessionStatus | null, watchedPath: string | null | undefined): string {
  if (!status?.running) return "No Valheim process is running from tallowbox.";
  if (status.mode === "vanilla") return "Vanilla Valheim is running without BepInEx mods.";
  if (status.chainloaderComplete) {
    const count = status.loadedPlugins.length;
    return `BepInEx finished loading ${plural(count, "mod")}.`;
  }
  return watchedPath
    ? `Waiting for this profile BepInEx log. Watching: ${watchedPath}`
    : "Waiting for this profile BepInEx log.";
}

/**
 * The loaded plugins, then the launched pack's plugins the log has not named: awaited while BepInEx
 * loads, and once its chainloader finished, plainly not seen in the log.
 */
export function pluginLine(status: SessionStatus | null): string | null {
  const loaded = status?.loadedPlugins ?? [];
  if (loaded.length === 0) return null;
  const missing = status?.missingPlugins ?? [];
  const label = status?.chainloaderComplete ? "not seen in the log" : "Still waiting";
  return `Loaded: ${loaded.join(", ")}${missing.length > 0 ? ` · ${label}: ${missing.join(", ")}` : ""}`;
}

export function resourceLine(running: boolean, processCount: number | undefined): string {
  if (!running) return "CPU and memory appear here while the profile is running.";
  const count = processCount ?? 0;
  return `Process tree from this profile’s launch (${plural(count, "process", "processes")}).`;
}
