// The machine every browser test plays on: Steam as a Linux desktop has it, in the test host's
// HOME, with no Windows environment variables: discovery finds the games as on a player's desktop.
import { mkdir, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { kenshiLaunch, makeKenshiFolder, makeValheimFolder } from "./fixtures.mjs";

export const VALHEIM_APP_ID = "892970";
export const KENSHI_APP_ID = "233860";

const REGISTRY_VDF =
  '"Registry"\n{\n\t"HKCU"\n\t{\n\t\t"Software"\n\t\t{\n\t\t\t"Valve"\n\t\t\t{\n\t\t\t\t"Steam"\n\t\t\t\t{\n\t\t\t\t\t"language"\t\t"english"\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n';

/**
 * The root ~/.local/share/Steam (its first library), ~/.steam/root and ~/.steam/steam linking to
 * it, a registry.vdf without SteamPath, and a second library ~/Games/SteamLibrary listed in
 * libraryfolders.vdf.
 */
export async function makeLinuxSteam(home) {
  const root = join(home, ".local", "share", "Steam");
  const secondLibrary = join(home, "Games", "SteamLibrary");
  await mkdir(join(root, "steamapps"), { recursive: true });
  await mkdir(join(secondLibrary, "steamapps"), { recursive: true });
  await mkdir(join(home, ".steam"), { recursive: true });
  await symlink(root, join(home, ".steam", "root"));
  await symlink(root, join(home, ".steam", "steam"));
  await writeFile(join(home, ".steam", "registry.vdf"), REGISTRY_VDF);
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
    `"UserLocalConfigStore"\n{\n\t"Software"\n\t{\n\t\t"Valve"\n\t\t{\n\t\t\t"Steam"\n\t\t\t{\n\t\t\t\t"apps"\n\t\t\t\t{\n\t\t\t\t\t"${VALHEIM_APP_ID}"\n\t\t\t\t\t{\n\t\t\t\t\t\t"LaunchOptions"\t\t"${escaped}"\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n`,
  );
  return file;
}

/**
 * A stand-in `steam` command in `bin`: it notes its arguments (one a line) in `argsFile`. For
 * Valheim's app id it starts a long-running process named valheim.exe that writes its id to
 * `pidFile`, as the game would be after Steam started it under Proton; for Kenshi's it starts
 * `kenshiExe` with the arguments after the app id, as Steam hands them to the game, once the file
 * `kenshiGate` exists when one is named (as a game that takes its time to come up; it gives up
 * after a minute).
 */
export async function makeSteamCommand(bin, { argsFile, pidFile, kenshiExe = "/nonexistent", kenshiGate = null }) {
  await mkdir(bin, { recursive: true });
  const game = join(bin, "..", "stand-in", "valheim.exe");
  await mkdir(join(bin, "..", "stand-in"), { recursive: true });
  await writeFile(game, `#!/bin/sh\necho $$ > '${pidFile}'\nwhile :; do sleep 1; done\n`, { mode: 0o755 });
  await writeFile(
    join(bin, "steam"),
    `#!/bin/sh
printf '%s\\n' "$@" > '${argsFile}'
case "$2" in
  ${VALHEIM_APP_ID}) '${game}' </dev/null >/dev/null 2>&1 & ;;
  ${KENSHI_APP_ID}) shift 2; ${kenshiGate ? kenshiGateLoop(kenshiGate) : ""}'${kenshiExe}' "$@" </dev/null >/dev/null 2>&1 & ;;
esac
exit 0
`,
    { mode: 0o755 },
  );
  return join(bin, "steam");
}

/** Shell text that waits, at most a minute, for `gate` to exist: a test lets the game come up by making it. */
const kenshiGateLoop = (gate) => `i=0; while [ ! -e '${gate}' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done; `;

/**
 * A stand-in Proton 8.0 in `library` whose `proton` notes its arguments and the prefix it was
 * given (STEAM_COMPAT_DATA_PATH=...), one a line, in `argsFile`; answers the build's folder.
 */
async function makeProton(library, argsFile) {
  const build = join(library, "steamapps", "common", "Proton 8.0");
  await mkdir(join(build, "files", "share", "fonts"), { recursive: true });
  await writeFile(
    join(build, "proton"),
    `#!/bin/sh
{ printf '%s\\n' "$@"; echo "STEAM_COMPAT_DATA_PATH=$STEAM_COMPAT_DATA_PATH"; } > '${argsFile}.part'
mv '${argsFile}.part' '${argsFile}'
`,
    { mode: 0o755 },
  );
  return build;
}

/** The prefix of `appId` in `library` as Proton leaves it after running the game with `build`. */
async function writeProtonPrefix(library, appId, build) {
  const prefix = join(library, "steamapps", "compatdata", appId);
  await mkdir(join(prefix, "pfx", "drive_c"), { recursive: true });
  await writeFile(join(prefix, "config_info"), `8.0-105\n${join(build, "files", "share", "fonts")}/\n`);
  return prefix;
}

/**
 * A fresh HOME at `home` holding the Linux Steam and a stand-in `steam` on PATH. `valheim`: the
 * build id of a Valheim in the root library; `kenshi`: makeKenshiFolder's options for a Kenshi in
 * the second library, which has run once under a stand-in Proton in the root library;
 * `launchOptions`: Valheim's launch options in Steam's settings; `kenshiHeld`: the stand-in Steam
 * starts Kenshi only once the test calls `releaseKenshi()`. The test host takes `home` and `env`
 * as they are.
 */
export async function makeSteamWorld(home, { valheim, kenshi, launchOptions, kenshiHeld = false } = {}) {
  const steam = await makeLinuxSteam(home);
  const world = {
    home,
    ...steam,
    argsFile: join(home, "steam-args.txt"),
    pidFile: join(home, "valheim.pid"),
    protonArgsFile: join(home, "proton-args.txt"),
    kenshiPrefix: null,
    env: { PATH: `${steam.bin}:${process.env.PATH}` },
    valheim: null,
    kenshi: null,
    /** Steam updated Valheim to `buildId`. */
    setValheimBuild: (buildId) => writeSteamApp(steam.root, VALHEIM_APP_ID, "Valheim", buildId),
    kenshiGate: kenshiHeld ? join(home, "kenshi-may-start") : null,
    /** With `kenshiHeld`, lets the stand-in Steam start Kenshi. */
    releaseKenshi: () => writeFile(world.kenshiGate, ""),
  };
  if (valheim !== undefined) {
    world.valheim = await makeValheimFolder(await writeSteamApp(steam.root, VALHEIM_APP_ID, "Valheim", valheim));
    // Test builds carry no Doorstop library; the game folder has one of its own.
    await writeFile(join(world.valheim, "winhttp.dll"), "MZ doorstop");
  }
  if (kenshi !== undefined) {
    world.kenshi = await makeKenshiFolder(
      await writeSteamApp(steam.secondLibrary, KENSHI_APP_ID, "Kenshi", "7001"),
      kenshi,
    );
    world.kenshiPrefix = await writeProtonPrefix(
      steam.secondLibrary,
      KENSHI_APP_ID,
      await makeProton(steam.root, world.protonArgsFile),
    );
  }
  if (launchOptions !== undefined) await writeLocalConfig(steam.root, "123456789", launchOptions);
  await makeSteamCommand(steam.bin, {
    argsFile: world.argsFile,
    pidFile: world.pidFile,
    kenshiExe: world.kenshi ? join(world.kenshi, "kenshi_x64.exe") : undefined,
    kenshiGate: world.kenshiGate,
  });
  return world;
}

/** What the stand-in Proton was last started with (its arguments, then its prefix), or null before it was. */
export async function protonArgs(world) {
  try {
    return (await readFile(world.protonArgsFile, "utf8")).trim().split("\n");
  } catch {
    return null;
  }
}

/** The arguments the stand-in `steam` was last started with, or null before it was. */
export async function steamArgs(world) {
  try {
    return (await readFile(world.argsFile, "utf8")).trim().split("\n");
  } catch {
    return null;
  }
}

function stopProcess(pid) {
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    // Already gone.
  }
}

/** Ends the stand-in Valheim the stand-in `steam` started, once, by the id it wrote. */
export async function endValheim(machine) {
  let pid;
  try {
    pid = Number((await readFile(machine.pidFile, "utf8")).trim());
  } catch {
    return;
  }
  await rm(machine.pidFile, { force: true });
  // An id of 0 would be this test's own process group.
  if (pid > 0) stopProcess(pid);
}

/** Ends the stand-in Kenshi the stand-in `steam` started, by the id it noted. */
export async function endKenshi(machine) {
  const launched = machine.kenshi && (await kenshiLaunch(machine.kenshi));
  if (launched) stopProcess(launched.pid);
}

/** Ends every stand-in game the machine's `steam` started. */
export async function stopStandIns(machine) {
  await Promise.all([endValheim(machine), endKenshi(machine)]);
}

/**
 * What Steam is asked to start for the BepInEx profile whose workspace is `workspace`: Doorstop on,
 * and the profile's preloader handed to the Windows game as its Wine path.
 */
export const bepinexLaunch = (workspace) => [
  "-applaunch",
  VALHEIM_APP_ID,
  "--doorstop-enabled",
  "true",
  "--doorstop-target-assembly",
  `Z:${join(workspace, "BepInEx", "core", "BepInEx.Preloader.dll").replaceAll("/", "\\")}`,
  "-console",
];
