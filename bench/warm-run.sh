#!/usr/bin/env bash
# Wall time and peak RSS of a warm `brod` run (daemon up, launcher caches
# warm, a trivial command), against a minimal C client that sends the same
# init data and relays the same frames. Prints the ratio (target <= 1.3) and
# the peak RSS (target <= 8 MiB).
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

hyperfine -N --warmup 20 --runs 300 --export-json "$project/times.json" \
  -n brod "$brod out=hello" \
  -n minimal-client "$client $daemon_dir $version $java_home out=hello" >&2

peak_kib=0
for _ in $(seq 20); do
  kib=$(/usr/bin/time -f %M "$brod" out=hello 2>&1 >/dev/null | tail -1)
  [ "$kib" -gt "$peak_kib" ] && peak_kib=$kib
done

python3 - "$project/times.json" "$peak_kib" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
brod, client = results["brod"]["mean"], results["minimal-client"]["mean"]
median_brod, median_client = results["brod"]["median"], results["minimal-client"]["median"]
peak = int(sys.argv[2]) / 1024
print(f"warm run (mean): brod {brod * 1000:.2f} ms, minimal client {client * 1000:.2f} ms, "
      f"ratio {brod / client:.2f} (target <= 1.3)")
print(f"warm run (median): brod {median_brod * 1000:.2f} ms, minimal client {median_client * 1000:.2f} ms, "
      f"ratio {median_brod / median_client:.2f}")
print(f"warm run peak RSS: {peak:.2f} MiB (target <= 8 MiB)")
PY
