// Fake game folders on disk, as the native inspection and Steam discovery read them.
import { copyFile, mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { buildDir } from "./testhost.mjs";

/** A Valheim folder with the executable, its data folder and two supporting markers. */
export async function makeValheimFolder(folder, { valid = true } = {}) {
  await mkdir(join(folder, valid ? "valheim_Data" : "not_valheim_Data"), { recursive: true });
  if (valid) await writeFile(join(folder, "valheim.exe"), "MZ");
  await writeFile(join(folder, "UnityPlayer.dll"), "MZ");
  await writeFile(join(folder, "steam_appid.txt"), "892970\n");
  return folder;
}

/**
 * The local BepInEx package the native side installs into new BepInEx profiles instead of
 * downloading one; the test host finds it through TALLOWBOX_ROOT=<root>.
 */
export async function makeBepinexPackage(root) {
  const core = join(root, "runtime-packages", "bepinex", "5.4.23.5", "BepInEx", "core");
  await mkdir(core, { recursive: true });
  await writeFile(join(core, "BepInEx.Preloader.dll"), "MZ preloader");
  await writeFile(join(core, "BepInEx.dll"), "MZ core");
  return root;
}

/**
 * A folder holding a BepInEx installation, as a pack is handed around: its runtime, one folder
 * per plugin, configuration files by name, and optionally the game builds it declares.
 */
export async function makePackFolder(folder, { plugins = [], configs = {}, steamBuilds } = {}) {
  const bepinex = join(folder, "BepInEx");
  await mkdir(join(bepinex, "core"), { recursive: true });
  await writeFile(join(bepinex, "core", "BepInEx.Preloader.dll"), "MZ preloader");
  for (const plugin of plugins) {
    await mkdir(join(bepinex, "plugins", plugin), { recursive: true });
    await writeFile(join(bepinex, "plugins", plugin, `${plugin}.dll`), "MZ plugin");
  }
  await mkdir(join(bepinex, "config"), { recursive: true });
  for (const [name, text] of Object.entries(configs)) await writeFile(join(bepinex, "config", name), text);
  if (steamBuilds)
    await writeFile(join(folder, "tallowbox-pack.json"), JSON.stringify({ compatibleSteamBuildIds: steamBuilds }));
  return folder;
}

/**
 * Puts .NET assemblies the native build compiled from tests/assemblies into a pack's plugin folders:
 * `assemblies` maps a plugin folder to the assembly names it gets ("." for files loose in plugins).
 */
export async function addPackAssemblies(pack, assemblies) {
  for (const [folder, names] of Object.entries(assemblies)) {
    const target = join(pack, "BepInEx", "plugins", folder);
    await mkdir(target, { recursive: true });
    for (const name of names)
      await copyFile(join(buildDir, "tests", "assemblies", `${name}.dll`), join(target, `${name}.dll`));
  }
}

// The Kenshi executable's stand-in: it notes its arguments and process id beside itself and
// stays alive, under the name the native side looks for, until it is stopped or two minutes pass.
const KENSHI_STAND_IN = `#!/bin/sh
here=$(dirname "$0")
echo "$@" > "$here/launch-args.txt"
echo $$ > "$here/launch-pid.txt"
i=0
while [ $i -lt 600 ]; do sleep 0.2; i=$((i + 1)); done
`;

/**
 * A Kenshi folder with its markers and version file, an empty load order and one empty mod folder
 * per name.
 */
export async function makeKenshiFolder(folder, { mods = [], version = "1.0.65" } = {}) {
  await mkdir(join(folder, "data"), { recursive: true });
  await mkdir(join(folder, "mods"), { recursive: true });
  await writeFile(join(folder, "kenshi_x64.exe"), KENSHI_STAND_IN, { mode: 0o755 });
  await writeFile(join(folder, "currentVersion.txt"), `${version}\n`);
  await writeFile(join(folder, "data", "mods.cfg"), "");
  await writeFile(join(folder, "Plugins_x64.cfg"), "Plugin=RenderSystem_Direct3D11\n");
  for (const name of mods) await makeKenshiMod(join(folder, "mods"), name);
  return folder;
}

/** A mod folder <root>/<name> holding <name>.mod. */
export async function makeKenshiMod(root, name) {
  await mkdir(join(root, name), { recursive: true });
  await writeFile(join(root, name, `${name}.mod`), "");
  return join(root, name);
}

/** What the Kenshi stand-in noted of its start, or null before it started. */
export async function kenshiLaunch(folder) {
  try {
    const args = await readFile(join(folder, "launch-args.txt"), "utf8");
    const pid = Number(await readFile(join(folder, "launch-pid.txt"), "utf8"));
    return pid > 0 ? { args: args.trim().split(" ").filter(Boolean), pid } : null;
  } catch {
    return null;
  }
}
