#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test through ctest.
# Extra arguments go to ctest (for example -R Task to run only the task tests).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
preset="${SKEWERS_PRESET:-dev}"
if [ ! -f "build/$preset/CMakeCache.txt" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset"
exec ctest --preset "$preset" -j "$(nproc)" "$@"
