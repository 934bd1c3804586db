#!/usr/bin/env bash
# Unpacking a tar.gz of a real JDK with the archive cache's un-archiver,
# against `tar -xzf` of the same file into the same file system, in turns.
# Prints each side's median wall time and their ratio (target: at most 1.1).
set -euo pipefail
build="${1:-build/release}"
rounds="${ROUNDS:-5}"

# JDK=/path picks the JDK; otherwise the first one under /usr/lib/jvm.
jdk="${JDK:-}"
for candidate in /usr/lib/jvm/*; do
  [ -z "$jdk" ] || break
  if [ ! -L "$candidate" ] && [ -x "$candidate/bin/javac" ]; then jdk="$candidate"; break; fi
done
[ -n "$jdk" ] || { echo "archives: no JDK under /usr/lib/jvm" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brod-bench-archives.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Links are followed (Debian's JDKs link into /etc, which unpacking refuses)
# and dangling ones left out.
excludes=()
while IFS= read -r link; do excludes+=("--exclude=${link#"$(dirname "$jdk")"/}"); done < <(find -L "$jdk" -type l)
tar -C "$(dirname "$jdk")" -chf - "${excludes[@]}" "$(basename "$jdk")" | gzip > "$work/jdk.tar.gz"
echo "archives: $(basename "$jdk"), $(du -sm "$jdk" | cut -f1) MB unpacked, $(du -m "$work/jdk.tar.gz" | cut -f1) MB packed"

seconds() { date +%s.%N; }
ours=() theirs=()
for _ in $(seq "$rounds"); do
  rm -rf "$work/out" && mkdir "$work/out"
  start=$(seconds); tar -xzf "$work/jdk.tar.gz" -C "$work/out"; end=$(seconds)
  theirs+=("$(awk "BEGIN { print $end - $start }")")
  rm -rf "$work/out"
  start=$(seconds); "$build/bench/archives/unpack_archive" tgz "$work/jdk.tar.gz" "$work/out" > /dev/null; end=$(seconds)
  ours+=("$(awk "BEGIN { print $end - $start }")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ourMedian=$(median "${ours[@]}")
theirMedian=$(median "${theirs[@]}")
printf 'archives: unpack_archive %.3f s, tar -xzf %.3f s, ratio %.2f (target <= 1.1)\n' \
  "$ourMedian" "$theirMedian" "$(awk "BEGIN { print $ourMedian / $theirMedian }")"
