#!/bin/bash
# Sets up, builds and starts ZARVOBrowser mini. The program reads its start address file
# StartSite.brw from its current directory; this starts it in its own folder build/bin, whose
# StartSite.brw names the shipped start page until you set another address (Ansicht - Optionen...).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Kein Bildschirm (DISPLAY) gefunden: starten Sie mit einem, zum Beispiel: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" -DZARVO_BUILD_TESTS=OFF

if [ "$(id -u)" -eq 0 ]; then
  echo "Als root kann die Sandbox der Web-Engine nicht laufen: ZARVOBrowser mini wird mit abgeschalteter Sandbox gestartet (QTWEBENGINE_DISABLE_SANDBOX=1)." >&2
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$here/build/bin/zarvobrowser-start" "$here/build/bin"
