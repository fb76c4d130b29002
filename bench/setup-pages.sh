#!/bin/bash
# Installs the documentation that `bench/run.sh --page-kinds ...` navigates on, from Debian's own
# packages: the Debian reference manual in German (debian-reference-de, /usr/share/debian-reference)
# and Python's documentation (python3-doc, /usr/share/doc/python3/html), and dbus-daemon for the
# session bus the runner starts on its display. Only the benchmark calls this; the program, its
# build and its tests need none of them.
set -euo pipefail

PACKAGES=(debian-reference-de python3-doc dbus-daemon)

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
