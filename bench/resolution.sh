#!/usr/bin/env bash
# Whole resolutions of synthetic graphs (10 levels, a parent per module,
# diamonds, managed versions) from an in-memory repository: wall time and
# peak resident set at 1,000 and 10,000 modules, each in its own process,
# every run starting with the graph out of the last-level cache, as a
# launch's one resolution does.
# Targets: 1,000 modules in at most 10 ms; 10,000 in at most 12 times that.
# Both sizes take the best of the same number of runs: on a host whose speed
# swings, the best of more runs is lower, which would bias the ratio.
set -euo pipefail
runs=10
build="${1:-build/release}"
bench="$build/bench/resolution/resolution_bench"
for fetch in standard direct; do
  small=$("$bench" 1000 "$runs" "$fetch")
  large=$("$bench" 10000 "$runs" "$fetch")
  echo "$small"
  echo "$large"
  awk -v small="$small" -v large="$large" -v fetch="$fetch" '
    function best(line) { match(line, /best_ms=[0-9.]+/); return substr(line, RSTART + 8, RLENGTH - 8) }
    BEGIN {
      a = best(small); b = best(large)
      printf "resolution (%s fetch): 1,000 modules %.2f ms (%.1f times the 10 ms target); 10,000 modules %.2f ms, %.2f times the 1,000 (target at most 12)\n", fetch, a, a / 10, b, b / a
    }'
done
