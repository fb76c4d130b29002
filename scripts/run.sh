#!/bin/bash
# Sets up, builds and starts ZARVOBrowser mini. The start address file StartSite.brw is
# looked up in the current directory, so start it from the folder that holds yours.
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
exec "$here/build/bin/zarvobrowser"
