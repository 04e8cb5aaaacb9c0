#!/usr/bin/env bash
# Checks that the folders above the engine include one way. Usage: check-game-includes.sh SRC_DIR
#
# Each folder lists the folders it may include ("core" is the ground floor of core/, without
# core/flow/). The conductors in core/flow/ and main() in app/ may use anything. Where two
# managers must know each other across the grain (the level reads the game time scale of
# CommonMgr in core/flow/), only a .cpp includes the other side: such a crossing is listed in
# CROSSINGS_CPP and refused in a header. The autoplay player in autoplay/ may use anything too,
# but only app/ may include it (and tests, which are not checked here).
set -euo pipefail
src=${1:?usage: check-game-includes.sh SRC_DIR}
cd "$src"

declare -A MAY=(
  [core]="platform core data/Log.h"
  [data]="platform core data"
  [services]="platform core data services"
  [gameplay]="platform core data services gameplay"
  [ui]="platform core data services ui"
  [presentation]="platform core data services gameplay ui presentation"
  [screens]="platform core data services gameplay ui presentation screens"
)
# folder -> folders it may reach from a .cpp only
declare -A CROSSINGS_CPP=(
  [gameplay]="core/flow"
  [presentation]="core/flow"
  [screens]="core/flow"
  [ui]="core/flow"
)

fail=0
for folder in "${!MAY[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r file; do
    [ "$folder" = core ] && [[ "$file" == core/flow/* ]] && continue
    while IFS= read -r inc; do
      target=${inc%%/*}
      [ "$target" = core ] && [[ "$inc" == core/flow/* ]] && target=core/flow
      ok=0
      for allowed in ${MAY[$folder]}; do
        if [ "$allowed" = "$target" ] || [ "$allowed" = "$inc" ]; then ok=1; fi
      done
      if [ $ok = 0 ] && [[ "$file" == *.cpp ]]; then
        for allowed in ${CROSSINGS_CPP[$folder]:-}; do
          [ "$allowed" = "$target" ] && ok=1
        done
      fi
      if [ $ok = 0 ]; then
        echo "$file includes $inc: $folder/ may not use $target/${CROSSINGS_CPP[$folder]:+ (only a .cpp may reach ${CROSSINGS_CPP[$folder]})}"
        fail=1
      fi
    done < <(sed -nE 's/^#include "([a-z]+\/[^"]+)".*/\1/p' "$file")
  done < <(find "$folder" -name '*.h' -o -name '*.cpp')
done
# The autoplay player drives the game from outside: no game folder may know it.
while IFS= read -r file; do
  case "$file" in app/* | autoplay/*) continue ;; esac
  if grep -qE '^#include "autoplay/' "$file"; then
    echo "$file includes autoplay/: only app/ may use the autoplay player"
    fail=1
  fi
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||')
[ $fail = 0 ] && echo "game folders include one way"
exit $fail
