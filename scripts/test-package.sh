#!/usr/bin/env bash
# The Debian package as a distribution and a desktop user meet it: builds the .deb,
# checks it with lintian (no error, no warning), installs it, checks the installed
# AppStream metadata, desktop entry, manual page and icons, the type of saved games
# and its default application as file managers see them, then starts the installed
# program as an ordinary user under a virtual screen: once plainly (the default
# game goes to the user's data folder) and once for a saved game whose path holds
# blanks and Cyrillic letters, opened as a file manager opens it. Removes the
# package again. Needs root (it installs a package); exits 77 (skipped) otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: skipped, it installs a package and needs root"
  exit 77
fi

# The package manager's lock: another apt or dpkg run (an unattended upgrade on a
# fresh machine, a second test command) may hold it for a while. apt-get waits for it
# up to ORV_APT_LOCK_WAIT seconds (600), then the test fails and says so.
lock_wait=${ORV_APT_LOCK_WAIT:-600}
apt_get() {
  local err status=0
  err=$(mktemp)
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" >/dev/null 2>"$err" || status=$?
  if [ "$status" -ne 0 ] && grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock' "$err"; then
    echo "package: FAILED: the package manager stayed busy for $lock_wait s (another apt or dpkg run holds its lock); apt-get $1 did not run:" >&2
  fi
  cat "$err" >&2
  rm -f "$err"
  return "$status"
}

failures=0
fail() {
  echo "package: FAILED: $*"
  failures=$((failures + 1))
}
ok() { echo "package: ok, $*"; }

build="$root/build-pkg"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/orvandel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/orvandel_*.deb | head -n1)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# ---- the package itself ----
lintian_out=$(lintian --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "package: lintian --display-info:"
if [ -n "$lintian_out" ]; then sed 's/^/  /' <<<"$lintian_out"; else echo "  (nothing)"; fi
if grep -qE '^[EW]: ' <<<"$lintian_out"; then fail "lintian reports errors or warnings"; else ok "lintian: no error, no warning"; fi
recommends=$(dpkg-deb -f "$deb" Recommends)
depends=$(dpkg-deb -f "$deb" Depends)
for p in avahi-daemon libnss-mdns; do
  grep -qw "$p" <<<"$recommends" || fail "the package does not recommend $p"
done
grep -qw qt6-translations-l10n <<<"$depends" || fail "the package does not depend on qt6-translations-l10n"

# Without the recommended packages, so that the test leaves the machine as it was.
t0=$(date +%s.%N)
apt_get install -y -qq --no-install-recommends "$deb" || exit 1
t1=$(date +%s.%N)
printf 'package: installed in %.1f s\n' "$(python3 -c "print($t1-$t0)")"

work=$(mktemp -d)
cleanup() {
  kill "${game:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true
  apt_get purge -y -qq orvandel 2>/dev/null || dpkg -P orvandel >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# ---- what the package installed ----
[ -x /usr/games/orvandel ] && [ ! -e /usr/bin/orvandel ] && ok "the program is /usr/games/orvandel" ||
  fail "the program is not in /usr/games"

metainfo=/usr/share/metainfo/org.example.orvandel.metainfo.xml
if out=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1); then
  ok "appstreamcli validate --no-net: $(tail -n1 <<<"$out")"
else
  fail "appstreamcli validate --no-net:"; sed 's/^/  /' <<<"$out"
fi
if out=$(desktop-file-validate /usr/share/applications/orvandel.desktop 2>&1) && [ -z "$out" ]; then
  ok "desktop-file-validate: nothing to report"
else
  fail "desktop-file-validate:"; sed 's/^/  /' <<<"$out"
fi

manpage=/usr/share/man/man6/orvandel.6.gz
if [ ! -f "$manpage" ]; then
  fail "no manual page $manpage"
else
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null || true)
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manpage" 2>/dev/null || true)
  [ -z "$warnings" ] || { fail "man -l warns:"; sed 's/^/  /' <<<"$warnings"; }
  for want in 'ORVANDEL(6)' 'game.orv' 'DEFAULT.ORV' 'ORVENG.HLP' 'TCP port 7773' 'F10'; do
    grep -qF "$want" <<<"$text" || fail "the manual page does not mention $want"
  done
  [ "$(man -w orvandel 2>/dev/null)" = "$manpage" ] || fail "man orvandel does not find the manual page"
  [ -z "$warnings" ] && ok "man -l: $(wc -l <<<"$text") lines, no warning"
fi

# Every icon has the size of its folder, and the scalable one draws the same
# picture as the largest.
icons=/usr/share/icons/hicolor
for size in 16 22 24 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/orvandel.png"
  got=$(identify -format '%wx%h' "$png" 2>/dev/null || echo missing)
  [ "$got" = "${size}x${size}" ] || fail "icon $png is $got"
done
svg="$icons/scalable/apps/orvandel.svg"
rsvg-convert -w 256 -h 256 "$svg" -o "$work/svg256.png" 2>/dev/null || fail "the scalable icon does not draw"
differ=$(compare -metric AE "$icons/256x256/apps/orvandel.png" "$work/svg256.png" null: 2>&1 || true)
[ "$differ" = "0" ] && ok "icons: 8 sizes, and the scalable one draws the 256-pixel picture exactly" ||
  fail "the scalable icon differs from the 256-pixel one in $differ pixels"

# ---- the desktop: an ordinary user without a desktop session of their own ----
mkdir -p "$work/home" "$work/run" "$work/Мои игры"
chmod 0700 "$work/run"
chown -R nobody:nogroup "$work/home" "$work/run" "$work/Мои игры"
chmod 0755 "$work"

# The X server picks a free display and tells it.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
disp=""
for _ in $(seq 1 100); do
  disp=$(sed -n '1{/^[0-9][0-9]*$/p}' "$work/display" 2>/dev/null || true)
  [ -n "$disp" ] && break
  sleep 0.1
done
[ -n "$disp" ] || { echo "package: the virtual screen did not start"; cat "$work/xvfb.log"; exit 1; }
disp=":$disp"
DISPLAY=$disp openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
  env -i DISPLAY="$disp" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games)


# Waits for the program's window; prints its id.
window_of() {
  local win=""
  for _ in $(seq 1 150); do
    win=$(DISPLAY=$disp xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  echo "$win"
}
# Closes the program with F10, answers No when it asks whether to save the game's
# file, and waits for its end; a program that does not end is killed.
close_game() {
  DISPLAY=$disp xdotool windowactivate --sync "$2" key F10 >/dev/null 2>&1 || true
  for i in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || return 0
    [ "$i" -eq 15 ] && DISPLAY=$disp xdotool key alt+n >/dev/null 2>&1
    sleep 0.1
  done
  kill "$1" 2>/dev/null || true
  return 1
}

# A plain start: the game that fills the window; its close writes the default game.
t2=$(date +%s.%N)
"${as_user[@]}" orvandel >"$work/game.log" 2>&1 &
game=$!
win=$(window_of "$game")
t3=$(date +%s.%N)
if [ -z "$win" ]; then
  fail "the installed program showed no window"; cat "$work/game.log"; exit 1
fi
printf 'package: first window after %.2f s\n' "$(python3 -c "print($t3-$t2)")"
sleep 2
close_game "$game" "$win" || { fail "the program did not close on F10"; exit 1; }
saved="$work/home/.local/share/orvandel/DEFAULT.ORV"
if [ -f "$saved" ] && [ "$(stat -c %s "$saved")" -eq 65592 ]; then
  ok "DEFAULT.ORV written to the user's data folder"
else
  fail "no DEFAULT.ORV of 65592 bytes in the user's data folder"; find "$work/home" -ls; cat "$work/game.log"
fi

# The type of saved games and its default application, as the generic desktop
# (shared-mime-info) and GLib's file managers see them.
for name in game.orv GAME.ORV; do
  cp "$saved" "$work/Мои игры/$name" && chown nobody:nogroup "$work/Мои игры/$name"
done
mime_failures=$failures
for desktop in "" GNOME; do
  for name in game.orv GAME.ORV; do
    type=$("${as_user[@]}" XDG_CURRENT_DESKTOP="$desktop" xdg-mime query filetype "$work/Мои игры/$name" 2>&1 || true)
    [ "$type" = "application/x-orvandel-game" ] || fail "xdg-mime (${desktop:-generic}) gives $name the type '$type'"
  done
  app=$("${as_user[@]}" XDG_CURRENT_DESKTOP="$desktop" xdg-mime query default application/x-orvandel-game 2>&1 || true)
  [ "$app" = "orvandel.desktop" ] || fail "xdg-mime (${desktop:-generic}) gives the default application '$app'"
done
[ "$failures" -eq "$mime_failures" ] &&
  ok "xdg-mime (generic and GNOME): game.orv and GAME.ORV are application/x-orvandel-game, opened by orvandel.desktop"

# A saved game opened from a file manager: xdg-open runs the desktop entry's
# command by name with the path (generic), or GLib launches it (GNOME).
for desktop in "" GNOME; do
  file="$work/Мои игры/Партия ${desktop:-один}.ORV"
  cp "$saved" "$file" && chown nobody:nogroup "$file"
  "${as_user[@]}" XDG_CURRENT_DESKTOP="$desktop" xdg-open "$file" >"$work/open.log" 2>&1 &
  opener=$!
  game=""
  for _ in $(seq 1 100); do
    game=$(pgrep -u nobody -x orvandel | head -n1 || true)
    [ -n "$game" ] && break
    sleep 0.1
  done
  win=""
  [ -n "$game" ] && win=$(window_of "$game")
  if [ -z "$win" ]; then
    fail "xdg-open (${desktop:-generic}) started no game for $file"; cat "$work/open.log"
    kill "$opener" 2>/dev/null || true
    continue
  fi
  sleep 1
  caption=$(DISPLAY=$disp xprop -id "$win" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  want="Orvandel - $(basename "$file")"
  [ "$caption" = "$want" ] && ok "xdg-open (${desktop:-generic}) opened \"$file\": the caption reads \"$caption\"" ||
    fail "xdg-open (${desktop:-generic}): the caption reads \"$caption\", not \"$want\""
  close_game "$game" "$win" || fail "the program did not close on F10"
  wait "$opener" 2>/dev/null || true
done
game=""

[ "$failures" -eq 0 ] || { echo "package: $failures check(s) failed"; exit 1; }
echo "package: every check passed"
