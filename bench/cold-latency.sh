#!/usr/bin/env bash
# A cold resolution at a real network's latency: /usr/share/maven-repo served
# over loopback HTTP by a server that waits a set time before each answer
# (default 50 ms), the graphs of bench/resolve.sh resolved and fetched by
# dirizada-resolve into an empty cache. Per graph: wall time, requests, the
# floor (requests x wait / concurrent downloads), their ratio, peak RSS; and
# Maven resolving the same graph from the same server into an empty local
# repository. Target: at most 1.15 times the floor for the 76-module graph.
#   bench/cold-latency.sh [BUILD_DIR] [WAIT_MS]
# RUNS, MAVEN_RUNS: runs per graph; BASELINE: another build directory whose
# dirizada-resolve runs in turns with this one (the build before a change).
set -euo pipefail
build="$(cd "${1:-build/release}" && pwd)"
exec python3 "$(dirname "$0")/cold-latency/latency.py" "$build" "${2:-50}"
