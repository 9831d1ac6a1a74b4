import type { RowTexts, RuntimeComponent } from "../../runtimes/runtimeTexts";

/** "Installed" of the RE_Kenshi section. */
export function reKenshiInstalledRow(component: RuntimeComponent | undefined): RowTexts {
  if (!component?.detected) return { main: "Not installed", line: "No RE_Kenshi runtime detected" };
  const source = component.versionSignals[0]?.source;
  return {
    main: `RE_Kenshi ${component.version ? component.version : "version unknown"}`,
    line: `${component.health} · ${source ? source : "files detected"}`,
  };
}
