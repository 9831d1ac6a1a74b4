// A new BepInEx profile as the page makes it: the profile is stored and its view opens while the
// preparation that installs its runtime still runs. A test that writes into the workspace, or
// reads what the preparation makes, waits for that first.
import { access, readFile } from "node:fs/promises";
import { join } from "node:path";
import { until } from "./until.mjs";

// The profile view reads the plugin folder every four seconds: room for two reads, and a second
// for the round trip, so that a read a busy machine answers late is not the last chance.
export const PLUGIN_POLL_BOUND_MS = 9000;

const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );

/** The stored profile named `name`: its id and workspace folder, once its BepInEx runtime is in. */
export async function untilRuntimeInstalled(host, name) {
  const state = JSON.parse(await readFile(host.stateFile, "utf8"));
  const profile = state.profiles.find((p) => p.name === name);
  const workspace = join(host.dataDir, "profiles", "valheim", profile.id);
  await until(
    () => exists(join(workspace, "BepInEx", "core", "BepInEx.Preloader.dll")),
    "the profile's BepInEx runtime",
  );
  return { id: profile.id, workspace };
}
