#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game
# (try --help). With no display it runs headless and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build -DLS_BUILD_BENCH=OFF
exec ./build/app/longshot/longshot "$@"
