#!/usr/bin/env bash
# Starts the game under a virtual screen with a window manager, takes a screenshot
# of the whole screen and closes the game again.
#   scripts/screenshot.sh OUT.png [seconds] [program arguments...]
# ORV_BIN names the program (default build/bin/orvandel). ORV_KEYS, when set, is a
# list of xdotool key names typed into the game before the screenshot is taken.
set -euo pipefail
out=${1:?output png}; shift
wait_s=${1:-3}; shift || true
bin=${ORV_BIN:-$(dirname "$0")/../build/bin/orvandel}
disp=:$((90 + RANDOM % 100))
Xvfb "$disp" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game=""
trap 'kill $game $wm $xvfb 2>/dev/null || true' EXIT
sleep 0.7
DISPLAY=$disp openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
DISPLAY=$disp "$bin" "$@" &
game=$!
sleep "$wait_s"
if [ -n "${ORV_KEYS:-}" ]; then
  # shellcheck disable=SC2086
  DISPLAY=$disp xdotool key --delay 4 $ORV_KEYS
  sleep 1
fi
DISPLAY=$disp import -window root "$out"
