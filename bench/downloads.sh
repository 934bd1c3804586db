#!/usr/bin/env bash
# Downloads through the cache against curl from one loopback server.
set -euo pipefail
build="${1:-build/release}"
"$build/bench/downloads/downloads_bench"
"$build/bench/downloads/downloads_progress_bench"
