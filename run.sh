#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. With no arguments it opens the
# game's window when there is a display; without one (neither DISPLAY nor WAYLAND_DISPLAY is
# set) it says so and runs the bounded headless demo on the virtual clock. Arguments go to the
# game (./run.sh --help).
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
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
  fi
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless demo (600 frames on the virtual clock)"
  exec "$exe" --headless --frames 600
fi
exec "$exe" "$@"
