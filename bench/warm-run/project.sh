# Sourced by the warm-run scripts: a temporary project whose launcher caches
# point at the JVM test daemon, with that daemon started and warmed up.
# The first run also remembers that the proxy set-up finds no proxy.
# Expects $build (an absolute build directory); sets brod, client, version,
# java_home, project and daemon_dir, and removes the project on exit.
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
# As many users have: a Maven settings file without proxies and a
# configuration file, which every run's proxy set-up must account for.
mkdir -p m2
printf '<settings><proxies/></settings>\n' > m2/settings.xml
printf '{}\n' > config.json
export DIRIZADA_MAVEN_HOME="$project/m2" VOZAZ_ODI_CONFIG="$project/config.json"

"$brod" out=warm-up >/dev/null  # starts the daemon
daemon_dir="$project/out/brod-daemon"
# A fresh JVM answers its first connections slowly while it compiles; warm
# it up so neither side of the comparison measures the daemon's JIT.
for _ in $(seq 500); do "$client" "$daemon_dir" "$version" "$java_home" out=warm-up >/dev/null; done
