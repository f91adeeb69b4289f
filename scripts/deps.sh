#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need, and only
# those that are missing. Runs apt-get as root, through sudo when not root.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config libxcb1-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  fonts-dejavu-core
  libbenchmark-dev
  xvfb openbox xdotool imagemagick x11-utils
  clang libclang-rt-14-dev valgrind
  iproute2 procps psmisc dpkg-dev file python3 util-linux dbus-daemon
  # the package test: Debian's checker, the AppStream and desktop entry checks,
  # the manual page, the icons, and the desktop's file types as a file manager
  # sees them (generic and GLib's)
  lintian appstream desktop-file-utils man-db librsvg2-bin
  xdg-utils shared-mime-info libfile-mimeinfo-perl libglib2.0-bin
  # the desktop's event sounds: libcanberra through the sound server, with the
  # freedesktop theme's bell; the tests' own sound server with a null sink
  libcanberra-dev libcanberra-pulse sound-theme-freedesktop pulseaudio pulseaudio-utils
  # native Wayland and its test: Qt's Wayland platform, a headless weston with the
  # headers of its modules, the accessibility bus for Python
  qt6-wayland weston libweston-10-dev at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "deps: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
