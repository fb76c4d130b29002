#!/bin/bash
# Runs the long check that what a page stored just before the end survives a restart
# (tests/endsave/tst_endsave.cpp): every way of ending, three delays, ZARVO_ENDSAVE_RUNS runs each
# (20 by default), with two busy processes beside it (ZARVO_ENDSAVE_LOAD=0: none). Builds into
# build/ (BUILD_DIR=... for another folder) and prints the table of losses at the end. Arguments
# go to the test binary (a function or row, say).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
if [ "$build" = "$here/build" ]; then
  bash "$here/scripts/build.sh" -DZARVO_BUILD_TESTS=ON
else
  cmake --build "$build" -j"$(nproc)" --target tst_endsave
fi

busy=()
for _ in $(seq 1 "${ZARVO_ENDSAVE_LOAD:-2}"); do
  (while :; do :; done) &
  busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT

home="$(mktemp -d)"
trap 'kill "${busy[@]}" 2>/dev/null || true; rm -rf "$home"' EXIT
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 HOME="$home" XDG_RUNTIME_DIR="$home/run"
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
# As root the engine's sandbox cannot run; the program itself never turns it off.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTEST_FUNCTION_TIMEOUT=86400000
status=0
"$build/tests/tst_endsave" "$@" | tee "$home/log" || status=$?
echo
echo "| end | delay | runs | header cookie lost | script cookie lost | local storage lost | runs failed |"
echo "|---|---|---|---|---|---|---|"
grep '^ENDSAVE |' "$home/log" | sed 's/^ENDSAVE //; s/header cookie lost //; s/script cookie lost //; s/local storage lost //; s/runs failed //; s/ runs / /; s/$/ |/' || true
exit "$status"
