#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. With no arguments it runs the
# headless demo for a bounded number of frames on the virtual clock and says so; arguments
# go to the game (./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
preset="${SKEWERS_PRESET:-release}"
if [ ! -f "build/$preset/CMakeCache.txt" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" --target skewers
exe="build/$preset/src/app/skewers"
if [ $# -eq 0 ]; then
  # The game has no window yet: the demo is a bounded headless run on the virtual clock.
  echo "run.sh: running the headless demo (600 frames on the virtual clock; the window comes later)"
  exec "$exe" --headless --frames 600
fi
exec "$exe" "$@"
