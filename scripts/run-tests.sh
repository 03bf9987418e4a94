#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the full suite (unit, rendering, end-to-end) on an optimised build, then the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
jobs="$(nproc)"

# Light optimisation and no debug info keep the build short on small CI machines.
# NDEBUG makes it a build as players get it (no development hooks), so the tests
# that guard players run here; the sanitizer pass below is the development build.
LS_BUILD_TYPE=Release scripts/build.sh build "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# The sanitizer build needs only the libraries, their unit tests and the fuzz corpus replay (not the app,
# its tools or the end-to-end suite, which the first pass ran). Its libraries are shared: linked
# statically into each of its test programs they took over 5 GB of disk, shared about 1.7 GB.
LS_BUILD_TYPE=Debug scripts/build.sh build-asan -DLS_SANITIZE=ON -DLS_SHARED_LIBS=ON -DLS_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" \
  "-DLS_LIB_FILTER=^(engine|modules|game)/" "-DLS_TEST_FILTER=^((engine|modules|game)/|fuzz$)"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit --timeout 600
# The drawing tests too, for memory errors in the renderer; without leak checks, since the software
# GL driver keeps allocations of its own (some from code it compiles at run time) to the end.
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L render --timeout 600
echo "All tests passed."
