#!/usr/bin/env bash
# Whole resolutions of synthetic graphs (10 levels, a parent per module,
# diamonds, managed versions) from an in-memory repository: wall time (best
# and median) and peak resident set at 1,000 and 10,000 modules, each in its
# own process, every run starting with the graph out of the last-level
# cache, as a launch's one resolution does.
# Targets: 1,000 modules in at most 10 ms; 10,000 in at most 12 times that.
# The two sizes run in turns, one run each, so that both take the best of
# the same number of runs under the same conditions: on a host whose speed
# swings, runs of one size taken after those of the other, or the best of
# more runs of one size, would bias the ratio.
set -euo pipefail
runs=20
build="${1:-build/release}"
bench="$build/bench/resolution/resolution_bench"
for fetch in standard direct; do
  lines=$("$bench" "$runs" "$fetch" 1000 10000)
  echo "$lines"
  awk -v fetch="$fetch" '
    function field(line, key) { match(line, key "=[0-9.]+"); return substr(line, RSTART + length(key) + 1, RLENGTH - length(key) - 1) }
    NR == 1 { a = field($0, "best_ms"); am = field($0, "median_ms") }
    NR == 2 { b = field($0, "best_ms"); bm = field($0, "median_ms") }
    END {
      printf "resolution (%s fetch): 1,000 modules %.2f ms (%.1f times the 10 ms target); 10,000 modules %.2f ms, %.2f times the 1,000 (target at most 12); medians %.2f and %.2f ms, %.2f times\n", fetch, a, a / 10, b, b / a, am, bm, bm / am
    }' <<<"$lines"
done
