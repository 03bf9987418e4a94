#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game
# (try --help). With no display it runs headless and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the game: the test and benchmark programs are left for scripts/run-tests.sh.
LS_BUILD_TARGETS=longshot scripts/build.sh build -DLS_BUILD_BENCH=OFF
exec ./build/app/longshot/longshot "$@"
