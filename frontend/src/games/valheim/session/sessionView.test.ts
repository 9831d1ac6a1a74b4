import { describe, expect, it } from "vitest";
import type { SessionLogSource, SessionStatus } from "../records";
import { nextSelectedSource, pluginLine, resourceLine, statusLine } from "./sessionView";

const source = (id: string, available: boolean): SessionLogSource => ({
  id,
  displayName: id,
  path: `/logs/${id}.log`,
  text: "",
  available,
});
const status = (over: Partial<SessionStatus> = {}): SessionStatus => ({
  running: true,
  mode: "profile",
  chainloaderComplete: false,
  loadedPlugins: [],
  missingPlugins: [],
  ...over,
});

describe("log source choice", () => {
  it.each<[string, string | null, SessionStatus | null, SessionLogSource[], string | null]>([
    [
      "vanilla prefers launch",
      null,
      status({ mode: "vanilla" }),
      [source("bepinex", true), source("launch", true)],
      "launch",
    ],
    [
      "profile prefers an available bepinex",
      null,
      status(),
      [source("launch", true), source("bepinex", true)],
      "bepinex",
    ],
    ["else an available launch", null, status(), [source("bepinex", false), source("launch", true)], "launch"],
    ["else bepinex", null, status(), [source("launch", false), source("bepinex", false)], "bepinex"],
    ["first when the preferred is missing", null, status(), [source("other", false)], "other"],
    ["none without sources", "launch", status(), [], null],
    ["kept selection", "launch", status(), [source("launch", true), source("bepinex", false)], "launch"],
    [
      "launch moves to bepinex once available",
      "launch",
      status(),
      [source("launch", true), source("bepinex", true)],
      "bepinex",
    ],
    [
      "but not in vanilla",
      "launch",
      status({ mode: "vanilla" }),
      [source("launch", true), source("bepinex", true)],
      "launch",
    ],
    ["vanished selection re-chosen", "gone", status(), [source("launch", true), source("bepinex", true)], "bepinex"],
  ])("%s", (_name, selected, s, sources, expected) => expect(nextSelectedSource(selected, s, sources)).toBe(expected));
});

describe("status lines", () => {
  it.each<[SessionStatus | null, string | null, string]>([
    [null, null, "No Valheim process is running from tallowbox."],
    [status({ running: false }), null, "No Valheim process is running from tallowbox."],
    [status({ mode: "vanilla" }), null, "Vanilla Valheim is running without BepInEx mods."],
    [status({ chainloaderComplete: true, loadedPlugins: ["a"] }), null, "BepInEx finished loading 1 mod."],
    [status({ chainloaderComplete: true, loadedPlugins: ["a", "b"] }), null, "BepInEx finished loading 2 mods."],
    [status(), "/p/LogOutput.log", "Waiting for this profile BepInEx log. Watching: /p/LogOutput.log"],
    [status(), null, "Waiting for this profile BepInEx log."],
  ])("%#", (s, path, line) => expect(statusLine(s, path)).toBe(line));

  it.each<[SessionStatus | null, string | null]>([
    [null, null],
    [status({ missingPlugins: ["Gone"] }), null],
    [status({ loadedPlugins: ["Auto Fuel", "Drop That!"] }), "Loaded: Auto Fuel, Drop That!"],
    [
      status({ loadedPlugins: ["Auto Fuel"], missingPlugins: ["Gone", "Late"] }),
      "Loaded: Auto Fuel · Still waiting: Gone, Late",
    ],
    [
      status({ chainloaderComplete: true, loadedPlugins: ["Auto Fuel"], missingPlugins: ["Gone", "Late"] }),
      "Loaded: Auto Fuel · not seen in the log: Gone, Late",
    ],
    [status({ chainloaderComplete: true, loadedPlugins: ["<b>Bold</b>"] }), "Loaded: <b>Bold</b>"],
  ])("plugins %#", (s, line) => expect(pluginLine(s)).toBe(line));

  it.each<[boolean, number | undefined, string]>([
    [true, 1, "Process tree from this profile’s launch (1 process)."],
    [true, 3, "Process tree from this profile’s launch (3 processes)."],
    [true, undefined, "Process tree from this profile’s launch (0 processes)."],
    [false, 3, "CPU and memory appear here while the profile is running."],
  ])("resources %s %s", (running, count, line) => expect(resourceLine(running, count)).toBe(line));
});
