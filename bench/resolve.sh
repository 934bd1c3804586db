#!/usr/bin/env bash
# Whole dirizada-resolve processes on real graphs of /usr/share/maven-repo
# (tests/fixtures/maven_expectations/graphs.txt), and in the same run Maven's
# `mvn -o dependency:list` on the same graphs: wall time and peak resident
# set of each, with a warm cache (a second run over the loopback HTTP
# server, which then answers nothing) and with a cold cache over it, and the
# ratio to Maven. Target: the graph of more than 70 modules in at most 20 ms
# and 30 MiB with a warm cache.
set -euo pipefail
build="${1:-build/release}"
runs="${RUNS:-10}"
tool="$(cd "$build" && pwd)/tools/dirizada-resolve/dirizada-resolve"
here=$(cd "$(dirname "$0")/.." && pwd)
graphs="$here/tests/fixtures/maven_expectations/graphs.txt"
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server"; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory /usr/share/maven-repo "$port" > "$work/server.log" 2>&1 &
server=$!
until python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2> /dev/null; do :; done
repository="http://127.0.0.1:$port"

cp -rs /usr/share/maven-repo "$work/m2"
echo "<settings><localRepository>$work/m2</localRepository><offline>true</offline></settings>" > "$work/settings.xml"

# measure RUNS COMMAND...: the best wall time in ms and the largest peak RSS
# in MiB of RUNS runs, each run preceded by $BEFORE when set.
measure() {
  python3 - "$@" << 'PY'
import os, resource, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
best, peak = None, 0
for _ in range(runs):
    if os.environ.get("BEFORE"):
        subprocess.run(os.environ["BEFORE"], shell=True, check=True)
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execvp(command[0], command)
    _, status, usage = os.wait4(pid, 0)
    wall = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(command))
    best = wall if best is None else min(best, wall)
    peak = max(peak, usage.ru_maxrss / 1024)
print(f"{best:.1f} {peak:.1f}")
PY
}

printf '%-26s %8s %14s %14s %14s %12s\n' graph modules "warm ms/MiB" "cold ms/MiB" "maven ms/MiB" "maven/warm"
while read -r name coordinates; do
  IFS=: read -r group artifact version <<< "$coordinates"
  cache="$work/cache-$name"
  modules=$("$tool" --repository "$repository" --cache "$cache" "$coordinates" | sort -u | wc -l)
  read -r warm warmRss <<< "$(measure "$runs" "$tool" --repository "$repository" --cache "$cache" "$coordinates")"
  read -r cold coldRss <<< "$(BEFORE="rm -rf '$work/cold'" measure 3 "$tool" --repository "$repository" --cache "$work/cold" "$coordinates")"
  mkdir -p "$work/$name"
  cat > "$work/$name/pom.xml" << POM
<project xmlns="http://maven.apache.org/POM/4.0.0"><modelVersion>4.0.0</modelVersion>
<groupId>bench</groupId><artifactId>throwaway</artifactId><version>1</version>
<dependencies><dependency><groupId>$group</groupId><artifactId>$artifact</artifactId><version>$version</version></dependency></dependencies></project>
POM
  read -r maven mavenRss <<< "$(cd "$work/$name" && measure 3 mvn -o -B -q -s "$work/settings.xml" \
    org.apache.maven.plugins:maven-dependency-plugin:3.5.0:list)"
  printf '%-26s %8s %14s %14s %14s %12s\n' "$name" "$modules" "$warm/$warmRss" "$cold/$coldRss" "$maven/$mavenRss" \
    "$(python3 -c "print(f'{$maven / $warm:.0f}x')")"
done < "$graphs"
