#!/usr/bin/env bash
# Relay throughput of the daemon client against a plain socket reader.
set -euo pipefail
build="${1:-build/release}"
"$build/bench/relay/relay_throughput"
