#!/bin/bash
# Installs the peer browsers that `bench/run.sh --peers` measures beside ZARVOBrowser mini, from
# Debian's own packages: Chromium, Falkon (Qt WebEngine, as ours), GNOME Web (WebKitGTK) and surf
# (WebKitGTK), and dbus-daemon for the session bus that Falkon and GNOME Web need. Only the benchmark
# calls this; the program, its build and its tests need none of them.
set -euo pipefail

PACKAGES=(chromium falkon epiphany-browser surf dbus-daemon)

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
