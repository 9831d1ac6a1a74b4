// Fake game folders on disk, as the native inspection and Steam discovery read them.
import { mkdir, readFile, symlink, writeFile } from "node:fs/promises";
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
  if (steamBuilds) await writeFile(join(folder, "tallowbox-pack.json"), JSON.stringify({ compatibleSteamBuildIds: steamBuilds }));
  return folder;
}

/**
 * Stands in for Steam in the Steam root that makeSteamValheim made: "steam.exe" starts a
 * long-running process named valheim.exe, as the game would be after a launch, and writes its
 * process id to `pidFile` so the test ends exactly that process. The game folder gets a Doorstop
 * library of its own, which test builds do not carry.
 */
export async function makeSteamStandIn(root, pidFile) {
  await writeFile(join(root, "Steam", "steamapps", "common", "Valheim", "winhttp.dll"), "MZ doorstop");
  const game = join(root, "stand-in", "valheim.exe");
  await mkdir(join(root, "stand-in"), { recursive: true });
  await writeFile(game, `#!/bin/sh\necho $$ > '${pidFile}'\nwhile :; do sleep 1; done\n`, { mode: 0o755 });
  const steam = join(root, "Steam", "steam.exe");
  await mkdir(join(root, "Steam"), { recursive: true });
  await writeFile(steam, `#!/bin/sh\n'${game}' </dev/null >/dev/null 2>&1 &\n`, { mode: 0o755 });
  return steam;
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

/** Discovery finds Kenshi in GOG Galaxy's games folder under "ProgramFiles(x86)". */
export async function makeGogKenshi(root, options) {
  process.env["ProgramFiles(x86)"] = root;
  return makeKenshiFolder(join(root, "GOG Galaxy", "Games", "Kenshi"), options);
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

/**
 * Steam as a Linux desktop has it, in the test host's HOME: the root ~/.local/share/Steam (its
 * first library), ~/.steam/root and ~/.steam/steam linking to it, a registry.vdf without SteamPath,
 * and a second library ~/Games/SteamLibrary listed in libraryfolders.vdf. No ProgramFiles variables.
 */
export async function makeLinuxSteam(home) {
  const root = join(home, ".local", "share", "Steam");
  const secondLibrary = join(home, "Games", "SteamLibrary");
  await mkdir(join(root, "steamapps"), { recursive: true });
  await mkdir(join(secondLibrary, "steamapps"), { recursive: true });
  await mkdir(join(home, ".steam"), { recursive: true });
  await symlink(root, join(home, ".steam", "root"));
  await symlink(root, join(home, ".steam", "steam"));
  await writeFile(
    join(home, ".steam", "registry.vdf"),
    '"Registry"\n{\n\t"HKCU"\n\t{\n\t\t"Software"\n\t\t{\n\t\t\t"Valve"\n\t\t\t{\n\t\t\t\t"Steam"\n\t\t\t\t{\n\t\t\t\t\t"language"\t\t"english"\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n',
  );
  await writeFile(
    join(root, "steamapps", "libraryfolders.vdf"),
    `"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"${root}"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"${secondLibrary}"\n\t}\n}\n`,
  );
  return { root, secondLibrary, bin: join(home, "bin") };
}

/** <library>/steamapps/appmanifest_<appId>.acf naming `folder`; answers the install folder. */
export async function writeSteamApp(library, appId, folder, buildId) {
  await writeFile(
    join(library, "steamapps", `appmanifest_${appId}.acf`),
    `"AppState"\n{\n\t"appid"\t\t"${appId}"\n\t"installdir"\t\t"${folder}"\n\t"buildid"\t\t"${buildId}"\n}\n`,
  );
  return join(library, "steamapps", "common", folder);
}

/** Steam's per-account settings, with Valheim's launch options as given (Steam's escapes). */
export async function writeLocalConfig(root, account, launchOptions) {
  const config = join(root, "userdata", account, "config");
  await mkdir(config, { recursive: true });
  const escaped = launchOptions.replace(/[\\"]/g, (c) => `\\${c}`);
  const file = join(config, "localconfig.vdf");
  await writeFile(
    file,
    `"UserLocalConfigStore"\n{\n\t"Software"\n\t{\n\t\t"Valve"\n\t\t{\n\t\t\t"Steam"\n\t\t\t{\n\t\t\t\t"apps"\n\t\t\t\t{\n\t\t\t\t\t"892970"\n\t\t\t\t\t{\n\t\t\t\t\t\t"LaunchOptions"\t\t"${escaped}"\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n`,
  );
  return file;
}

/**
 * A stand-in `steam` command in `bin`: it notes its arguments (one a line) in `argsFile` and, for
 * Valheim's app id, starts a long-running process named valheim.exe that writes its id to
 * `pidFile`, as the game would be after Steam started it under Proton.
 */
export async function makeSteamCommand(bin, { argsFile, pidFile }) {
  await mkdir(bin, { recursive: true });
  const game = join(bin, "..", "stand-in", "valheim.exe");
  await mkdir(join(bin, "..", "stand-in"), { recursive: true });
  await writeFile(game, `#!/bin/sh\necho $$ > '${pidFile}'\nwhile :; do sleep 1; done\n`, { mode: 0o755 });
  await writeFile(
    join(bin, "steam"),
    `#!/bin/sh\nprintf '%s\\n' "$@" > '${argsFile}'\n[ "$2" = 892970 ] && '${game}' </dev/null >/dev/null 2>&1 &\nexit 0\n`,
    { mode: 0o755 },
  );
  return join(bin, "steam");
}
