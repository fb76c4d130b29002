#!/bin/bash
# Builds every fuzz harness for libFuzzer (clang, ASan, UBSan) and runs each for a given time.
#   bash tests/fuzz/run.sh [seconds per fuzzer, default 60]
# New inputs that add coverage land in a scratch corpus beside the build; copy the
# interesting ones into tests/fuzz/corpus/<name>/ to have every test run replay them.
set -euo pipefail
seconds="${1:-60}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v clang++ >/dev/null || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
build="$here/build-fuzz"
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DZARVO_FUZZ=ON \
  -DZARVO_BUILD_HELP=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(cd "$here/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" -j"$(nproc)" --target $targets
for t in $targets; do
  name="${t#fuzz_}"
  scratch="$build/corpus-$name"
  mkdir -p "$scratch"
  echo "== $t for ${seconds}s"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen \
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    "$scratch" "$here/tests/fuzz/corpus/$name" 2>&1 | grep -E "^(Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+== ?ERROR|SUMMARY|rule broken|.*runtime error|.*Test unit written)" || true)
done
