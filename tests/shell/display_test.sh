#!/usr/bin/env bash
# The application under a virtual display (run through `xvfb-run -a`), with a temporary HOME:
#  - it starts, logs its milestone and serves its page from the embedded files;
#  - calls through the real bridge: app_info answers, a Test Lab command fails with its
#    CommandError object, refused commands get the plain texts, a sandboxed frame has no bridge,
#    nor has a script inside the footer's sponsor frame;
#  - the live session window opens, is reused and closes through the bridge;
#  - a second start hands over to the first and ends, leaving one process; one under another
#    runtime folder, which cannot hand over, is refused by the data folder's lock;
#  - without a display, or with a file where the data folder belongs, it stops with its message.
#
#   display_test.sh <tallowbox-shell-probe> <tallowbox> <folder of this script>
set -uo pipefail

probe=$1 app=$2 here=$3
work=$(mktemp -d)
first=""
cleanup() {
  if [ -n "$first" ]; then kill "$first" 2>/dev/null; wait "$first" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
expect() {
  grep -qF -- "$2" <<<"$1" || fail "expected $2 in: $1"
}
fresh_user() {
  export HOME=$work/$1 XDG_RUNTIME_DIR=$work/$1-run
  unset XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
  mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
}
# GTK and WebKit keep caches until exit on purpose; the leak checker would count them.
export ASAN_OPTIONS=detect_leaks=0

# The page through the real bridge.
fresh_user probe
out=$(TALLOWBOX_PROBE_SCRIPT=$here/bridge_probe.js timeout 180 "$probe" 2>&1) || fail "probe ended with $?: $out"
result=$(grep '^probe-result: ' <<<"$out") || fail "no probe result: $out"
expect "$result" '"inShell":true'
expect "$result" '"title":"tallowbox desktop"'
expect "$result" '"pageWebkit":"undefined"'
expect "$result" '"version":"0.1.13"'
expect "$result" "\"dataDir\":\"$HOME/.local/share/com.tallowbox.desktop\""
expect "$result" '"store":{"err":"Command store_published_re_kenshi_catalog not allowed by ACL"}'
expect "$result" '"maximize":{"err":"Command plugin:window|maximize not allowed by ACL"}'
expect "$result" '"code":"TEST_LAB_DISABLED"'
expect "$result" '"isMax":{"ok":false}'
expect "$result" '"version":{"ok":"0.1.13"}'
expect "$result" '"unsupported":{"err":"Command plugin:menu|new is not available in tallowbox desktop"}'
expect "$result" '"frame":"undefined undefined"'
expect "$result" '"stayed":true'
expect "$result" '"opened":true'
log=$HOME/.local/state/com.tallowbox.desktop/logs/tallowbox.log
grep -qF '[tallowbox_desktop][INFO] tallowbox desktop milestone 2 started' "$log" || fail "no milestone in $log"

# The sponsor frame: a script inside it reaches neither the page nor the command bridge.
fresh_user sponsor
out=$(TALLOWBOX_PROBE_SCRIPT=$here/sponsor_probe.js timeout 180 "$probe" 2>&1) || fail "probe ended with $?: $out"
result=$(grep '^probe-result: ' <<<"$out") || fail "no sponsor probe result: $out"
expect "$result" '"sponsorSandbox":"allow-scripts allow-popups allow-popups-to-escape-sandbox"'
expect "$result" '"sponsorLabel":"Sponsored"'
expect "$result" '"sponsorProbe":"own:false parent:'
grep -q '"sponsorProbe":"[^"]*:true' <<<"$result" && fail "the sponsor frame reached the page: $result"

# The page itself: the frame with both games on its rail, painted (a screenshot that is not one
# flat colour).
fresh_user frame
TALLOWBOX_PROBE_SCRIPT=$here/frame_probe.js TALLOWBOX_PROBE_LINGER_MS=3000 timeout 180 "$probe" >"$work/frame.log" 2>&1 &
frame_probe=$!
for _ in $(seq 1 600); do
  grep -q '^probe-' "$work/frame.log" && break
  sleep 0.1
done
result=$(grep '^probe-result: ' "$work/frame.log") || fail "no frame probe result: $(cat "$work/frame.log")"
expect "$result" '"rail":["Play","Kenshi","Valheim","Add game","Settings"]'
expect "$result" '"status":"Ready"'
import -window root "$work/frame.png" || fail "no screenshot"
spread=$(convert "$work/frame.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the window looks blank (deviation $spread)"
[ -n "${TALLOWBOX_SCREENSHOT_DIR:-}" ] && cp "$work/frame.png" "$TALLOWBOX_SCREENSHOT_DIR/window-frame.png"
# A lingering probe stays until it is ended (or until its deadline, long after): the picture is taken.
kill "$frame_probe" 2>/dev/null
wait "$frame_probe"

# The live session window opens beside the main window, is reused, and closes on request.
fresh_user session
out=$(TALLOWBOX_PROBE_SCRIPT=$here/session_window_probe.js timeout 180 "$probe" 2>&1) || fail "probe ended with $?: $out"
result=$(grep '^probe-result: ' <<<"$out") || fail "no probe result: $out"
for answer in opened reopened dismissed dismissedAgain; do expect "$result" "\"$answer\":{\"ok\":null}"; done
log=$HOME/.local/state/com.tallowbox.desktop/logs/tallowbox.log
grep -qF '[tallowbox_desktop][INFO] Opened Valheim live session window' "$log" || fail "the session window did not open: $(cat "$log")"
grep -qF 'SESSION_WINDOW' "$log" && fail "the session window opened blank: $(cat "$log")"

# A second start hands over to the running copy and ends.
fresh_user single
"$app" >"$work/first.log" 2>&1 &
first=$!
socket=$XDG_RUNTIME_DIR/com.tallowbox.desktop/instance.sock
for _ in $(seq 1 300); do
  [ -S "$socket" ] && break
  sleep 0.1
done
[ -S "$socket" ] || fail "the first copy never listened: $(cat "$work/first.log")"
[ "$(stat -c %a "$(dirname "$socket")")" = 700 ] || fail "socket folder is not private"
timeout 60 "$app" >"$work/second.log" 2>&1
status=$?
[ "$status" = 0 ] || fail "second start ended with $status: $(cat "$work/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first copy ended: $(cat "$work/first.log")"
# Under another runtime folder there is nobody to hand over to: the data folder's lock refuses it,
# once the first copy has set up.
log=$HOME/.local/state/com.tallowbox.desktop/logs/tallowbox.log
for _ in $(seq 1 300); do
  grep -qF 'milestone 2 started' "$log" 2>/dev/null && break
  sleep 0.1
done
mkdir -m 700 "$work/single-run-2"
out=$(XDG_RUNTIME_DIR=$work/single-run-2 timeout 60 "$app" 2>&1)
status=$?
[ "$status" = 1 ] || fail "a second copy on the same data folder ended with $status: $out"
expect "$out" "Failed to setup app: another copy of Tallowbox is already using the data folder $HOME/.local/share/com.tallowbox.desktop"
kill -0 "$first" 2>/dev/null || fail "the first copy ended: $(cat "$work/first.log")"
# Start-up failures go to standard error with their exit statuses.
fresh_user nodisplay
out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$app" 2>&1)
status=$?
[ "$status" = 101 ] || fail "without a display: status $status: $out"
expect "$out" "Unable to start tallowbox desktop"

fresh_user badsetup
mkdir -p "$HOME/.local/share" && echo "not a folder" >"$HOME/.local/share/com.tallowbox.desktop"
out=$(timeout 60 "$app" 2>&1)
status=$?
[ "$status" != 0 ] || fail "set-up failure ended with status 0"
expect "$out" "Failed to setup app: "

echo "display checks passed"
