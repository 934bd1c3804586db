#!/usr/bin/env bash
# The stages of a cold `brod` run in a fresh home: resolving and downloading
# the daemon (the test daemon, depending on real artifacts of Debian's Maven
# repository served over loopback HTTP), unpacking its JVM (this machine's
# JDK as a tar.gz), starting the daemon; and a run whose launcher cache
# files are missing while the download and JVM caches are warm, against a
# warm run (target: at most 25 ms more). The class path and the JVM are
# resolved at once, so a cold run is set against the slower of the two plus
# the daemon's start (target: at most 1.1 times that). All of it again with
# the repository and the JVM archive behind a waiting HTTPS server. All
# variants run in turns.
set -euo pipefail
build="$(cd "${1:-build/release}" && pwd)"
exec python3 "$(dirname "$0")/cold-run/stages.py" "$build" "${2:-5}"
