#!/usr/bin/env bash
# The whole game's speed and memory budgets (bench/README.md), checked on the benchmarks of a
# build: runs StartupBench, PlayBench, LevelBench and LevelLoadBench pinned to two cores
# (taskset -c 0,1) RUNS times each (StartupBench takes its own medians of ten), takes the median
# of each figure over the runs and prints one line per budget, PASS or FAIL, then a summary.
# Exits 1 when a budget fails, 2 when a figure could not be measured.
#
#   bench/budgets.sh BENCH_DIR [RUNS]      (the `bench-budgets` target runs it on its build)
#
# A release build is what the budgets speak of; the machine is shared and noisy, hence the
# medians. Every program's whole output is kept in a folder it names at the end.
set -u
bench="${1:?usage: budgets.sh BENCH_DIR [RUNS]}"
runs="${2:-${SKEWERS_BUDGET_RUNS:-3}}"
out="$(mktemp -d "${TMPDIR:-/tmp}/skewers-bench-budgets-XXXXXX")"
figures="$out/figures.txt"
: > "$figures"

pin=(taskset -c 0,1)
if ! taskset -c 0,1 true 2>/dev/null; then
  echo "bench-budgets: cannot pin to cores 0 and 1; running unpinned (the figures are not comparable)"
  pin=()
fi

# figure KEY VALUE: one measured value of a figure (a run's); empty values are not kept.
figure() { [ -n "$2" ] && echo "$1 $2" >> "$figures"; }
# after LINE WORD FILE: the number that first follows "WORD " on the first line of FILE holding LINE.
after() { grep -F -- "$1" "$3" | head -1 | grep -oP -- "\Q$2\E \K[0-9.]+" | head -1; }
# ratio LINE FILE: the ratio ("= 1.23x") on the first line of FILE holding LINE.
ratio() { grep -F -- "$1" "$2" | head -1 | grep -oP -- "= \K[0-9.]+(?=x)" | head -1; }

for ((run = 1; run <= runs; ++run)); do
  echo "bench-budgets: run $run of $runs"
  log="$out/startup-$run.txt"
  "${pin[@]}" "$bench/StartupBench" > "$log" 2>&1
  figure startup_headless_ms "$(after 'start-up, headless:' 'game' "$log")"
  figure startup_headless_ratio "$(ratio 'start-up, headless:' "$log")"
  figure memory_headless_ratio "$(ratio 'peak resident memory, headless:' "$log")"
  figure startup_window_ms "$(after 'start-up, window:' 'game' "$log")"
  figure memory_window_mib "$(after 'peak resident memory, window:' 'game' "$log")"
  grep -F 'start-up, window: skipped' "$log" | head -1 > "$out/window-skipped.txt"

  log="$out/play-$run.txt"
  "${pin[@]}" "$bench/PlayBench" > "$log" 2>&1
  figure autoplay_whole_x "$(after 'play, no drawing, whole run:' '=' "$log")"
  figure autoplay_game_x "$(after 'play, no drawing, the game' '=' "$log")"
  figure drawn_whole_x "$(after 'play, drawn at 540x960, whole run:' '=' "$log")"
  figure drawn_game_x "$(after 'play, drawn at 540x960, the game' '=' "$log")"
  figure p99_none_ms "$(after "play, no drawing, a level frame's CPU time" 'p99' "$log")"
  figure p99_drawn_ms "$(after "play, drawn at 720x1280, a level frame's CPU time" 'p99' "$log")"

  log="$out/level-$run.txt"
  "${pin[@]}" "$bench/LevelBench" > "$log" 2>&1
  figure physics_ratio "$(ratio 'level frame, 6 skewers, 100 free foods:' "$log")"

  log="$out/levelload-$run.txt"
  "${pin[@]}" "$bench/LevelLoadBench" --benchmark_filter='StartToLevel|MenuFrame' > "$log" 2>&1
  figure level_load_worst_ms "$(grep 'BM_StartToLevel' "$log" | sed -n 's/.*worst_ms=\([0-9.]*\).*/\1/p')"
done

median() {
  awk -v key="$1" '$1 == key { v[n++] = $2 } END {
    if (n == 0) exit 1
    for (i = 0; i < n; ++i) for (j = i + 1; j < n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    printf "%g", (n % 2) ? v[int(n / 2)] : (v[n / 2 - 1] + v[n / 2]) / 2 }' "$figures"
}

failed=0 missing=0 passed=0
# budget KEY OP LIMIT UNIT TEXT: OP is "<=", "<" or ">=".
budget() {
  local value
  if ! value="$(median "$1")"; then
    if [ "${1#*window}" != "$1" ] && [ -s "$out/window-skipped.txt" ]; then
      printf 'SKIP  %s: %s\n' "$5" "$(cat "$out/window-skipped.txt")"
      return
    fi
    printf 'FAIL  %s: not measured (see %s)\n' "$5" "$out"
    missing=$((missing + 1))
    return
  fi
  if awk -v v="$value" -v l="$3" -v op="$2" 'BEGIN { exit !((op == "<=" && v <= l) || (op == "<" && v < l) || (op == ">=" && v >= l)) }'; then
    printf 'PASS  %s: %s%s (budget %s %s%s)\n' "$5" "$value" "$4" "$2" "$3" "$4"
    passed=$((passed + 1))
  else
    printf 'FAIL  %s: %s%s (budget %s %s%s)\n' "$5" "$value" "$4" "$2" "$3" "$4"
    failed=$((failed + 1))
  fi
}

echo
echo "bench-budgets: medians of $runs runs, pinned to cores 0,1"
budget startup_headless_ratio "<=" 1.5 x "start-up headless, against the bare program"
budget startup_headless_ms "<" 60 " ms" "start-up headless"
budget startup_window_ms "<" 300 " ms" "start-up in a window"
budget memory_headless_ratio "<=" 1.5 x "peak resident memory headless, against the bare program"
budget memory_window_mib "<" 143.05 " MiB" "peak resident memory in a window (150 MB)"
budget autoplay_whole_x ">=" 300 x "headless autoplay without drawing, whole run, times real time"
budget autoplay_game_x ">=" 300 x "headless autoplay without drawing, the game's frames, times real time"
budget drawn_whole_x ">=" 150 x "headless autoplay drawn at 540x960, whole run, times real time"
budget drawn_game_x ">=" 150 x "headless autoplay drawn at 540x960, the game's frames, times real time"
budget p99_none_ms "<" 0.25 " ms" "a level frame's p99 CPU time without drawing"
budget p99_drawn_ms "<" 2 " ms" "a level frame's p99 CPU time drawn at 720x1280"
budget physics_ratio "<=" 1.5 x "level frame with 100 foods, against the bare Box2D step"
budget level_load_worst_ms "<" 20 " ms" "level load, Evt-开始游戏 to the level instantiated (worst of the 30 levels)"
echo "$passed passed, $((failed + missing)) failed"
echo "bench-budgets: every program's output is in $out"
[ "$missing" -gt 0 ] && exit 2
[ "$failed" -gt 0 ] && exit 1
exit 0
