#!/usr/bin/env bash
# Reads a build folder's .ninja_log after a build and prints what the compiles cost:
# the total compile time (CPU-seconds: each compile is one thread), the same per 1,000
# lines of our C++, the link time, and the slowest translation units.
#   scripts/build-report.sh [BUILD_DIR] [COUNT]    (default build/ci, 10)
# The figures are those of a cold build only when the compiler cache was off or
# empty: a cache hit takes milliseconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/ci}"
count="${2:-10}"
log="$build/.ninja_log"
[[ -f "$log" ]] || { echo "no $log: build first" >&2; exit 1; }

lines="$(git ls-files -z -- '*.cpp' '*.hpp' '*.cxx' '*.h' | xargs -0 cat | wc -l)"

# .ninja_log v5: start end mtime output hash, in ms. An output built again appends
# a line, so the last line of each output counts.
# Only outputs the build still has count (not a unit removed or merged since).
targets="$(ninja -C "$build" -t targets all)"
current="$(sed -nE 's/^([^:]*\.(o|pch)): .*/\1/p' <<<"$targets")"
# Links are the steps of a linker rule (programs and shared libraries); the
# custom commands (staging the assets) are counted apart, once per step: a step
# with two spellings of its output has a line for each.
linked="$(sed -nE 's/^([^:]*): CXX_(EXECUTABLE|SHARED_LIBRARY)_LINKER_.*/\1/p' <<<"$targets")"
custom="$(sed -nE 's/^([^:]*): CUSTOM_COMMAND$/\1/p' <<<"$targets")"
units="$(awk 'NR == FNR { keep[$1] = 1; next }
  !/^#/ && ($4 in keep) { t[$4] = $2 - $1 }
  END { for (o in t) printf "%.2f %s\n", t[o] / 1000, o }' <(echo "$current") "$log")"
steps() {
  awk 'NR == FNR { keep[$1] = 1; next }
    !/^#/ && ($4 in keep) { step[$4] = $1 " " $2 " " $5; t[$4] = $2 - $1 }
    END { for (o in t) if (!(step[o] in seen)) { seen[step[o]] = 1; printf "%.2f\n", t[o] / 1000 } }' \
    <(echo "$1") "$log"
}
links="$(steps "$linked")"
others="$(steps "$custom")"
compiles="$units"

awk -v lines="$lines" '
  { total += $1; n++ }
  END {
    printf "translation units:     %d\n", n
    printf "compile CPU-seconds:   %.0f (%.1f CPU-minutes)\n", total, total / 60
    printf "lines of C++:          %d\n", lines
    printf "CPU-seconds per 1,000: %.1f\n", total / (lines / 1000)
  }' <<<"$compiles"
awk '{ total += $1 } END { printf "link seconds:          %.0f\n", total }' <<<"$links"
awk '{ total += $1 } END { printf "custom steps seconds:  %.0f (assets)\n", total }' <<<"$others"
echo "slowest units (a unity batch with the sources it includes):"
sort -rn <<<"$compiles" | head -n "$count" | while read -r seconds output; do
  printf "  %6.1f s  %s\n" "$seconds" "$(sed -E 's#CMakeFiles/([^/]*)\.dir/#\1:#' <<<"$output")"
  batch="$build/$(sed -E 's#CMakeFiles/[^/]*\.dir/##; s#\.o$##' <<<"$output")"
  if [[ "$batch" == */unity_*/batch_*.cpp && -f "$batch" ]]; then
    sed -nE 's/^#include "(.*)"$/             \1/p' "$batch"
  fi
done
