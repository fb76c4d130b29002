#!/bin/bash
# Benchmarks ZARVOBrowser mini against the bare Qt WebEngine baseline in bench/baseline:
# start-up, memory, navigation and the bookmark micro-benchmark. Builds what it needs into
# build/ (or uses BENCH_BUILD_DIR); arguments go to bench/runbench.py (--help lists them).
#   bash bench/run.sh                 # 1 warm-up round and 5 usable rounds (about 10 minutes at most)
#   BENCH_BUILD_DIR=build-x bash bench/run.sh --rounds 7
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$here/build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac

bash "$here/scripts/setup.sh"
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  targets=(zarvobrowser zarvo_baseline)
  known="$(cmake --build "$build" --target help 2>/dev/null || true)"
  if grep -q 'bench_bookmarks' <<<"$known"; then
    targets+=(bench_bookmarks)
  fi
  cmake --build "$build" -j2 --target "${targets[@]}"
fi
exec python3 "$here/bench/runbench.py" --build-dir "$build" "$@"
