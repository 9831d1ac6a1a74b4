// Fake game folders on disk, as the native inspection and Steam discovery read them.
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";

/** A Valheim folder with the executable, its data folder and two supporting markers. */
export async function makeValheimFolder(folder, { valid = true } = {}) {
  await mkdir(join(folder, valid ? "valheim_Data" : "not_valheim_Data"), { recursive: true });
  if (valid) await writeFile(join(folder, "valheim.exe"), "MZ");
  await writeFile(join(folder, "UnityPlayer.dll"), "MZ");
  await writeFile(join(folder, "steam_appid.txt"), "892970\n");
  return folder;
}

/**
 * A Steam root holding Valheim in its library with the given build id. Discovery finds it
 * through "ProgramFiles(x86)", which the test host inherits from this process.
 */
export async function makeSteamValheim(root, buildId) {
  const steamapps = join(root, "Steam", "steamapps");
  const game = await makeValheimFolder(join(steamapps, "common", "Valheim"));
  await writeSteamManifest(root, buildId);
  process.env["ProgramFiles(x86)"] = root;
  return game;
}

export async function writeSteamManifest(root, buildId) {
  const steamapps = join(root, "Steam", "steamapps");
  await mkdir(steamapps, { recursive: true });
  await writeFile(
    join(steamapps, "appmanifest_892970.acf"),
    `"AppState"\n{\n\t"appid"\t\t"892970"\n\t"name"\t\t"Valheim"\n\t"installdir"\t\t"Valheim"\n\t"buildid"\t\t"${buildId}"\n}\n`,
  );
}

/** A Kenshi folder with the executable, data, mods and the version file. */
export async function makeKenshiFolder(folder, { version = "1.0.65" } = {}) {
  await mkdir(join(folder, "data"), { recursive: true });
  await mkdir(join(folder, "mods"), { recursive: true });
  await writeFile(join(folder, "kenshi_x64.exe"), "MZ");
  await writeFile(join(folder, "currentVersion.txt"), `${version}\n`);
  await writeFile(join(folder, "data", "mods.cfg"), "");
  return folder;
}
