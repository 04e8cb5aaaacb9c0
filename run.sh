#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. With no arguments it opens the
# game's window when there is a display; without one (neither DISPLAY nor WAYLAND_DISPLAY is
# set) it says so and runs the headless demo: the autoplay player plays three levels on the
# virtual clock, prints a line for each and leaves a screenshot of the start and the end of each
# in a folder it names (a new one under the state directory; the demo keeps its own player
# record and its log there too, so a player's progress and logs are never touched). Arguments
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
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
  fi
  state="${SKEWERS_STATE_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/skewers}"
  mkdir -p "$state"
  demo=$(mktemp -d "$state/demo-XXXXXX")
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless demo,"
  echo "run.sh: the game playing itself for three levels; screenshots go to $demo/shots"
  exec "$exe" --headless --autoplay --levels 3 --seed 1 --shots "$demo/shots" --data-dir "$demo/data" \
    --state-dir "$demo"
fi
exec "$exe" "$@"
