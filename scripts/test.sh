#!/bin/bash
# Sets up, builds and runs the whole test suite with CTest, headless.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" -DZARVO_BUILD_TESTS=ON
cd "$here/build"
ctest --output-on-failure -j2 --timeout 600
