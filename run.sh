#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
# With no display (no DISPLAY or WAYLAND_DISPLAY) the game runs headless for a bounded
# number of frames on the virtual clock and says so. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
preset="${SKEWERS_PRESET:-release}"
if [ ! -f "build/$preset/CMakeCache.txt" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" --target skewers
exe="build/$preset/src/app/skewers"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  echo "run.sh: no display found; running the headless demo (600 frames on the virtual clock)"
  exec "$exe" --headless --frames 600
fi
exec "$exe" "$@"
