#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh [build-dir] [extra cmake args...]
# LS_BUILD_TARGETS (space-separated target names) builds only those instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
"$(dirname "$0")/deps.sh"
# Filters left in a tree's cache by hand-made builds are cleared unless asked for again.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${LS_BUILD_TYPE:-RelWithDebInfo}" -DLS_LIB_FILTER= -DLS_TEST_FILTER= "$@" >/dev/null
targets=()
for t in ${LS_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
