import { describe, expect, it } from "vitest";
import type { RuntimeComponent } from "../../runtimes/runtimeTexts";
import { reKenshiInstalledRow } from "./reKenshiRow";

const component = (change: Partial<RuntimeComponent>): RuntimeComponent => ({
  id: "re-kenshi",
  detected: true,
  version: "5.4.23.5",
  health: "healthy",
  versionSignals: [],
  ...change,
});

describe("RE_Kenshi installed row", () => {
  it.each([
    [
      component({
        id: "re-kenshi",
        version: "0.3.5",
        versionSignals: [{ kind: "log", value: "0.3.5", source: "RE_Kenshi_log.txt" }],
      }),
      "RE_Kenshi 0.3.5",
      "healthy · RE_Kenshi_log.txt",
    ],
    [
      component({ id: "re-kenshi", version: null, health: "incomplete" }),
      "RE_Kenshi version unknown",
      "incomplete · files detected",
    ],
    [component({ id: "re-kenshi", detected: false }), "Not installed", "No RE_Kenshi runtime detected"],
  ])("%j reads %s", (shown, main, line) => {
    expect(reKenshiInstalledRow(shown)).toEqual({ main, line });
  });
});
