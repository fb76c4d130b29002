#!/bin/bash
# Sets up, builds and runs the whole test suite with CTest, headless. Two lanes:
#   plain     build/       the program as it ships (RelWithDebInfo); the default;
#   sanitize  build-asan/  everything built with AddressSanitizer and UndefinedBehaviorSanitizer,
#                          the real-engine tests included; any report fails the test that meets it.
# ZARVO_LANES="plain sanitize" runs both (as CI does), ZARVO_LANES=sanitize the second only.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
lanes="${ZARVO_LANES:-plain}"
bash "$here/scripts/setup.sh"

# As many tests at a time as the machine has processors, two at least (most of a test's time is
# spent waiting for the engine) and eight at most (each real-engine test runs its own engine
# processes, a few hundred MiB of memory).
jobs="$(nproc)"
[ "$jobs" -ge 2 ] || jobs=2
[ "$jobs" -le 8 ] || jobs=8

status=0
for lane in $lanes; do
  case "$lane" in
    plain)
      echo "== test lane: plain build"
      bash "$here/scripts/build.sh" -DZARVO_BUILD_TESTS=ON
      (cd "$here/build" && ctest --output-on-failure -j"$jobs" --timeout 1800) || status=1
      ;;
    sanitize)
      echo "== test lane: AddressSanitizer + UndefinedBehaviorSanitizer"
      generator=()
      [ -f "$here/build-asan/CMakeCache.txt" ] || generator=(-G Ninja)
      cmake -S "$here" -B "$here/build-asan" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_BUILD_TESTS=ON \
        -DZARVO_SANITIZE=ON -DZARVO_BUILD_HELP=ON
      cmake --build "$here/build-asan" -j"$(nproc)"
      (cd "$here/build-asan" && ctest --output-on-failure -j"$jobs" --timeout 1800) || status=1
      bash "$here/scripts/lsan-used.sh" "$here/build-asan" || true
      ;;
    *)
      echo "unknown test lane: $lane" >&2
      exit 2
      ;;
  esac
done
exit "$status"
