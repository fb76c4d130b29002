#!/bin/bash
# Installs the Debian 12 packages that building, running and testing ZARVOBrowser mini need.
set -euo pipefail

PACKAGES=(
  cmake make ninja-build g++ pkg-config
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev libqt6webenginecore6-bin libqt6svg6 libqt6sql6-sqlite qt6-translations-l10n libgl-dev libxcb1-dev
  libchm-dev fp-utils
  fonts-liberation fonts-liberation2 fonts-comic-neue
  xvfb xauth openbox poppler-utils openssl dbus-daemon
  hardinfo
  xdotool
  qt6-webengine-dev-tools hunspell-de-de qt6-positioning-dev
  librsvg2-bin dpkg-dev desktop-file-utils appstream python3
  ccache
  python3-psutil python3-xlib
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
