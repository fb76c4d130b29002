#!/bin/bash
# Configures and builds into build/ (the program lands in build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
# A new build folder is made for Ninja, which starts the next job sooner than make; a folder
# made earlier keeps the generator it was made with.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j"$(nproc)"
