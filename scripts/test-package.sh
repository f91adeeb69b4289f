#!/usr/bin/env bash
# Builds the Debian package, installs it, starts the installed program as an
# ordinary user under a virtual screen, closes it and checks that the default game
# was written to the user's data folder; then removes the package again.
# Needs root (it installs a package). Prints the figures it measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: skipped, it installs a package and needs root"
  exit 0
fi
build="$root/build-pkg"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/orvandel_*.deb | head -n1)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

t0=$(date +%s.%N)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
t1=$(date +%s.%N)
printf 'package: installed in %.1f s\n' "$(python3 -c "print($t1-$t0)")"

work=$(mktemp -d)
cleanup() {
  kill "${game:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true
  dpkg -r orvandel >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/run"
chmod 0700 "$work/run"
chown -R nobody:nogroup "$work/home" "$work/run"
chmod 0755 "$work"

disp=:$((200 + RANDOM % 200))
Xvfb "$disp" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$disp openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
  env -i DISPLAY="$disp" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin)
t2=$(date +%s.%N)
"${as_user[@]}" /usr/bin/orvandel >"$work/game.log" 2>&1 &
game=$!
win=""
for _ in $(seq 1 100); do
  win=$(DISPLAY=$disp xdotool search --onlyvisible --name '^Orvandel' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
t3=$(date +%s.%N)
[ -n "$win" ] || { echo "package: the installed program showed no window"; cat "$work/game.log"; exit 1; }
printf 'package: first window after %.2f s\n' "$(python3 -c "print($t3-$t2)")"
sleep 2
DISPLAY=$disp xdotool windowactivate --sync "$win" key F10 >/dev/null 2>&1 || true
for _ in $(seq 1 100); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game" 2>/dev/null; then
  echo "package: the program did not close on F10"; exit 1
fi
saved="$work/home/.local/share/orvandel/DEFAULT.ORV"
if [ ! -f "$saved" ] || [ "$(stat -c %s "$saved")" -ne 65592 ]; then
  echo "package: no DEFAULT.ORV of 65592 bytes in the user's data folder"
  find "$work/home" -ls
  cat "$work/game.log"
  exit 1
fi
echo "package: ok, DEFAULT.ORV written to the user's data folder"
