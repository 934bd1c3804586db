#!/usr/bin/env bash
# Wall time and peak RSS of a warm `brod` run (daemon up, launcher caches
# warm, a trivial command), against a minimal C client that sends the same
# init data and relays the same frames, the two run in turns. Prints the
# ratio (target <= 1.3) and the peak RSS (target <= 8 MiB).
set -euo pipefail
build="$(cd "${1:-build/release}" && pwd)"
. "$(dirname "$0")/warm-run/project.sh"

# Turns, not blocks: the daemon keeps warming up while the benchmark runs,
# so timing all of one command before the other favours whichever goes last.
"$build/bench/warm-run/warm_run_alternate" 1000 -- "$brod" out=hello -- \
  "$client" "$daemon_dir" "$version" "$java_home" out=hello | tee "$project/times.txt" >&2

python3 - "$project/times.txt" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
means = re.findall(r"mean ([0-9.]+) ms, median ([0-9.]+) ms, peak RSS ([0-9]+) KiB", text)
(brod_mean, brod_median, brod_rss), (client_mean, client_median, _) = means
ratios = re.search(r"ratio of means ([0-9.]+), ratio of medians ([0-9.]+)", text)
print(f"warm run (mean): brod {brod_mean} ms, minimal client {client_mean} ms, ratio {ratios[1]} (target <= 1.3)")
print(f"warm run (median): brod {brod_median} ms, minimal client {client_median} ms, ratio {ratios[2]}")
print(f"warm run peak RSS: {int(brod_rss) / 1024:.2f} MiB (target <= 8 MiB)")
PY
