#!/bin/bash
# Benchmarks ZARVOBrowser mini against the bare Qt WebEngine baseline in bench/baseline:
# start-up, memory, navigation and the bookmark micro-benchmark. Builds what it needs into
# build/ (or uses BENCH_BUILD_DIR); arguments go to bench/runbench.py (--help lists them),
# which reads processes with python3-psutil and windows with python3-xlib (scripts/setup.sh).
#   bash bench/run.sh                 # 1 warm-up round and 5 usable rounds (about 10 minutes at most)
#   BENCH_BUILD_DIR=build-x bash bench/run.sh --rounds 7
#   bash bench/run.sh --page-kinds article,debian-reference,python-doc   # real pages (bench/setup-pages.sh)
#   bash bench/run.sh --peers         # with Chromium, Falkon, GNOME Web and surf (bench/setup-peers.sh)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$here/build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac

bash "$here/scripts/setup.sh"
# The peer browsers are the benchmark's own business: only --peers installs them.
for arg in "$@"; do
  if [ "$arg" = "--peers" ]; then
    bash "$here/bench/setup-peers.sh"
  fi
  case "$arg" in
    --page-kinds|--page-kinds=*) bash "$here/bench/setup-pages.sh" ;;
  esac
done
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  targets=(zarvobrowser zarvo_baseline)
  known="$(cmake --build "$build" --target help 2>/dev/null || true)"
  if grep -q 'bench_bookmarks' <<<"$known"; then
    targets+=(bench_bookmarks)
  fi
  cmake --build "$build" -j2 --target "${targets[@]}"
fi
# Debian's interpreter: python3-psutil and python3-xlib are installed for it, not for another
# python3 that may come first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/bench/runbench.py" --build-dir "$build" "$@"
