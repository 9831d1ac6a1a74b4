#!/usr/bin/env bash
# Walks through every view of the program in the real window under a virtual display and saves
# a screenshot of each, for a person to look at. Fixture Valheim and Kenshi installs are found
# through Steam as a Linux desktop has it: the root ~/.local/share/Steam with ~/.steam/steam
# linking to it, a second library, and a stand-in `steam` command on PATH.
#
#   tools/window_walk/window_walk.sh [--size WIDTHxHEIGHT] [build folder] [screenshot folder]
#
# Without --size the window opens at its own size on a 1440x900 screen; with it, the screen and
# the window both take that size, so each screenshot is the window alone.
set -euo pipefail

size=""
if [ "${1:-}" = "--size" ]; then
  [[ "${2:-}" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "--size takes WIDTHxHEIGHT, such as 1024x640" >&2; exit 2; }
  size=$2
  shift 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
out=$(mkdir -p "${2:-$build/window-walk}" && cd "${2:-$build/window-walk}" && pwd)
probe=$build/tallowbox-shell-probe
[ -x "$probe" ] || { echo "no $probe: build the release tree first" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 ${size:-1440x900}x24" "$0" ${size:+--size "$size"} "$build" "$out"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

root=$HOME/.local/share/Steam
library=$HOME/Games/SteamLibrary
steamapps=$root/steamapps
valheim=$steamapps/common/Valheim
kenshi=$library/steamapps/common/Kenshi
mkdir -p "$valheim/valheim_Data" "$kenshi/data" "$kenshi/mods/Better Lights" "$kenshi/mods/Dark UI" "$HOME/.steam" \
  "$work/bin" "$root/userdata/123456789/config"
ln -s "$root" "$HOME/.steam/root"
ln -s "$root" "$HOME/.steam/steam"
# Real mirrors hold the client's own settings, no SteamPath.
printf '"Registry"\n{\n\t"HKCU"\n\t{\n\t\t"Software"\n\t\t{\n\t\t\t"Valve"\n\t\t\t{\n\t\t\t\t"Steam"\n\t\t\t\t{\n\t\t\t\t\t"language"\t\t"english"\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n' \
  >"$HOME/.steam/registry.vdf"
printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' "$root" "$library" \
  >"$steamapps/libraryfolders.vdf"
# Valheim's launch options without the Wine override, so its profile view shows the notice.
printf '"UserLocalConfigStore"\n{\n\t"Software"\n\t{\n\t\t"Valve"\n\t\t{\n\t\t\t"Steam"\n\t\t\t{\n\t\t\t\t"apps"\n\t\t\t\t{\n\t\t\t\t\t"892970"\n\t\t\t\t\t{\n\t\t\t\t\t\t"LaunchOptions"\t\t"-console"\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n' \
  >"$root/userdata/123456789/config/localconfig.vdf"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/steam"
chmod 755 "$work/bin/steam"
printf MZ >"$valheim/valheim.exe"
printf MZ >"$valheim/UnityPlayer.dll"
echo 892970 >"$valheim/steam_appid.txt"
printf '"AppState"\n{\n\t"appid"\t\t"892970"\n\t"name"\t\t"Valheim"\n\t"installdir"\t\t"Valheim"\n\t"buildid"\t\t"20612345"\n}\n' \
  >"$steamapps/appmanifest_892970.acf"
printf '"AppState"\n{\n\t"appid"\t\t"233860"\n\t"name"\t\t"Kenshi"\n\t"installdir"\t\t"Kenshi"\n\t"buildid"\t\t"9876"\n}\n' \
  >"$library/steamapps/appmanifest_233860.acf"
printf MZ >"$kenshi/kenshi_x64.exe"
echo 1.0.65 >"$kenshi/currentVersion.txt"
printf 'Better Lights.mod\n' >"$kenshi/data/mods.cfg"
printf 'mod' >"$kenshi/mods/Better Lights/Better Lights.mod"
printf 'mod' >"$kenshi/mods/Dark UI/Dark UI.mod"

# Kenshi ran once under a stand-in Proton, and RE_Kenshi 0.3.10 is downloaded, so Install opens
# its installer through that Proton.
proton=$root/steamapps/common/Proton\ 8.0
mkdir -p "$proton/files/share/fonts" "$library/steamapps/compatdata/233860/pfx"
printf '#!/bin/sh\nexit 0\n' >"$proton/proton"
chmod 755 "$proton/proton"
printf '8.0-105\n%s/files/share/fonts/\n' "$proton" >"$library/steamapps/compatdata/233860/config_info"

# One profile of each game: a Kenshi enable list and a BepInEx workspace with a plugin and its
# configuration file.
data=$HOME/.local/share/com.tallowbox.desktop
hearth=$data/profiles/valheim/hearth/BepInEx
mkdir -p "$data/profiles/kenshi/nomads" "$hearth/core" "$hearth/plugins/CoolMod" "$hearth/config"
printf 'Dark UI.mod\nBetter Lights.mod\n' >"$data/profiles/kenshi/nomads/mods.cfg"
printf MZ >"$hearth/core/BepInEx.Preloader.dll"
printf MZ >"$hearth/plugins/CoolMod/CoolMod.dll"
cat >"$hearth/config/com.cool.mod.cfg" <<'CFG'
[General]

## Turns the mod on.
# Setting type: Boolean
# Default value: true
Enabled = true

## How far it reaches, in metres.
# Setting type: Int32
# Default value: 10
# Acceptable value range: From 1 to 50
Range = 12
CFG
cache=$data/runtime-cache/re-kenshi
mkdir -p "$cache/0.3.10"
printf 'PK archive' >"$cache/0.3.10/RE_Kenshi_v0.3.10.zip"
printf 'MZ installer' >"$cache/0.3.10/re-kenshi-installer-0.3.10.exe"
digest() { sha256sum "$1" | cut -d' ' -f1; }
printf '{"version":"0.3.10","archiveSha256":"%s","installerSha256":"%s","packagePath":"%s","installerPath":"%s","cachedAt":"2026-12-01T00:00:00.000Z"}' \
  "$(digest "$cache/0.3.10/RE_Kenshi_v0.3.10.zip")" "$(digest "$cache/0.3.10/re-kenshi-installer-0.3.10.exe")" \
  "$cache/0.3.10/RE_Kenshi_v0.3.10.zip" "$cache/0.3.10/re-kenshi-installer-0.3.10.exe" >"$cache/0.3.10/manifest-v1.json"
printf '{"schemaVersion":1,"source":"https://github.com/BFrizzleFoShizzle/RE_Kenshi","refreshedAt":"2026-12-01T00:00:00.000Z","releases":[{"version":"0.3.10","tagName":"v0.3.10","publishedAt":"2026-11-01T00:00:00Z","pageUrl":"https://github.com/BFrizzleFoShizzle/RE_Kenshi/releases/tag/v0.3.10","prerelease":false,"supportedGameVersions":["1.0.65"],"asset":{"name":"RE_Kenshi_v0.3.10.zip","downloadUrl":"https://github.com/BFrizzleFoShizzle/RE_Kenshi/releases/download/v0.3.10/RE_Kenshi_v0.3.10.zip","size":10,"sha256":"%s"},"cacheState":"not-cached","cachedAt":null}]}' \
  "$(digest "$cache/0.3.10/RE_Kenshi_v0.3.10.zip")" >"$cache/catalog-v1.json"
profile() { # id, game, name, runtimes, settings
  printf '{"id":"%s","gameId":"%s","name":"%s","createdAt":"2026-12-01T00:00:00.000Z","status":"draft",' "$1" "$2" "$3"
  printf '"installationId":null,"mods":[],"loadOrder":[],"runtimes":%s,"launch":{"targetId":null,"arguments":[]},"settings":%s}' "$4" "$5"
}
settings='{"theme":"dark","contextPanel":true,"restoreWorkspace":false,"profileDeleteSkipTyping":false,"sharePlaytimeForCreatorRewards":true,"installationOverrides":{}}'
printf '{"schemaVersion":2,"settings":%s,"lastGameId":null,"installations":[],"profiles":[%s,%s]}' "$settings" \
  "$(profile nomads kenshi "Nomad Run" '[]' '{"artTemplateId":"lake-boat"}')" \
  "$(profile hearth valheim "Hearth and Home" '[{"runtimeId":"bepinex","versionRequirement":"local"}]' '{"isolated":true}')" \
  >"$data/state-v1.json"

# One line a view: its screenshot name, then the labels pressed to reach it from the start.
# A label with "@selector" after it is looked for inside that element only.
rail='aside[aria-label="Game navigation"]'
tabs='nav[aria-label="Game sections"]'
views=(
  "home"
  "play|Play@$rail"
  "add-game|Add game@$rail"
  "settings|Settings@$rail"
  "valheim-overview|Valheim@$rail"
  "valheim-profiles|Valheim@$rail|Profiles@$tabs"
  "valheim-discover|Valheim@$rail|Discover@$tabs"
  "valheim-runtimes|Valheim@$rail|Runtimes@$tabs"
  "kenshi-overview|Kenshi@$rail"
  "kenshi-profiles|Kenshi@$rail|Profiles@$tabs"
  "kenshi-mods|Kenshi@$rail|Mods@$tabs"
  "kenshi-discover|Kenshi@$rail|Discover@$tabs"
  "kenshi-runtimes|Kenshi@$rail|Runtimes@$tabs"
  "kenshi-runtimes-installer|Kenshi@$rail|Runtimes@$tabs|Install"
  "kenshi-profile|Kenshi@$rail|Profiles@$tabs|Open Nomad Run"
  "kenshi-add-mods|Kenshi@$rail|Profiles@$tabs|Open Nomad Run|Add mods"
  "valheim-profile-mods|Valheim@$rail|Profiles@$tabs|Open Hearth and Home"
  "valheim-add-mods|Valheim@$rail|Profiles@$tabs|Open Hearth and Home|Add mods"
  "valheim-profile-configuration|Valheim@$rail|Profiles@$tabs|Open Hearth and Home|Configuration|com.cool.mod.cfg"
  "valheim-profile-details|Valheim@$rail|Profiles@$tabs|Open Hearth and Home|Details"
)

status=0
for view in "${views[@]}"; do
  IFS='|' read -r -a parts <<<"$view"
  name=${parts[0]}
  steps=""
  for step in "${parts[@]:1}"; do
    text=${step%%@*}
    within=""
    [ "$text" != "$step" ] && within=${step#*@}
    steps+="[$(printf '%s' "$text" | jq -Rs .), $(printf '%s' "$within" | jq -Rs .)],"
  done
  { echo "const steps = [${steps}];"; cat "$here/walk.js"; } >"$work/step.js"
  env "PATH=$work/bin:$PATH" TALLOWBOX_PROBE_SCRIPT=$work/step.js TALLOWBOX_PROBE_LINGER_MS=2500 \
    ${size:+TALLOWBOX_PROBE_WINDOW_SIZE=$size} timeout 120 "$probe" >"$work/probe.log" 2>&1 &
  pid=$!
  # The window paints a moment after the page has changed: the screenshot waits for the idle line.
  for _ in $(seq 1 900); do
    grep -q '^probe-idle\|^probe-error' "$work/probe.log" && break
    sleep 0.1
  done
  result=$(grep '^probe-' "$work/probe.log" | head -1 || true)
  import -window root "$out/$name.png"
  echo "$name: ${result:-no answer}"
  grep -q '"done":true' <<<"$result" || status=1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
echo "screenshots in $out"
exit $status
