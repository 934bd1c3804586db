#!/usr/bin/env bash
# Shortest double text: ours against std::to_chars (same digits, other layout).
set -euo pipefail
build="${1:-build/release}"
"$build/bench/vexon/vexon_bench" --benchmark_format=csv 2>/dev/null | awk -F, '
  /BM_DoubleToDecimalChar/ { ours = $4 }
  /BM_StdToCharsShortest/ { base = $4 }
  /BM_RenderArrayOfNumbers/ { render = $4 }
  END {
    printf "double text: %.1f ns per 4096 values (std::to_chars %.1f ns), ratio %.2f\n", ours, base, ours / base
    printf "render of a 4096-number array: %.1f ns\n", render
  }'
