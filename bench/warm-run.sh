#!/usr/bin/env bash
# Wall time and peak RSS of a warm `brod` run (daemon up, launcher caches
# warm, a trivial command), against a minimal C client that sends the same
# init data and relays the same frames, the two run in turns. Prints the
# ratio (target <= 1.3) and the peak RSS (target <= 8 MiB).
set -euo pipefail
build="$(cd "${1:-build/release}" && pwd)"
brod="$build/src/brod/launcher/brod"
client="$build/bench/warm-run/warm_run_minimal_client"
jar="$build/tests/fixtures/brod-test-daemon.jar"
java_home="$(dirname "$(dirname "$(readlink -f "$(command -v java)")")")"
version="$(sed -n 's/.*brodVersion = std::optional<std::string_view>("\(.*\)");/\1/p' \
  "$build/generated/brod/constants/build_info.h")"

project="$(mktemp -d)"
trap 'rm -rf "$project"' EXIT
cd "$project"
mkdir -p out/brod-launcher
printf '"%s"\n"%s"' "$version" "$jar" > out/brod-launcher/resolve-runner
printf '"zulu:21"\n"%s"' "$java_home" > out/brod-launcher/java-home
export BROD_TEST_DAEMON_IDLE_MILLIS=20000

"$brod" out=warm-up >/dev/null  # starts the daemon
daemon_dir="$project/out/brod-daemon"
# A fresh JVM answers its first connections slowly while it compiles; warm
# it up so neither side of the comparison measures the daemon's JIT.
for _ in $(seq 500); do "$client" "$daemon_dir" "$version" "$java_home" out=warm-up >/dev/null; done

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
