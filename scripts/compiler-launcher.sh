#!/usr/bin/env bash
# The launcher of every compile (CMAKE_CXX_COMPILER_LAUNCHER): ccache, except for a
# precompiled header, which is compiled directly and given the checksum ccache keys
# its users by (pch_external_checksum). clang writes the clone's absolute paths
# into a precompiled header, so neither it nor a cached copy of it may serve
# another clone; what it was made from (compiler, options, headers) may.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
args=("$@")
output="" depfile=""
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -o) output="${args[i + 1]}" ;;
    -MF) depfile="${args[i + 1]}" ;;
  esac
done

if [[ "$output" != *.pch ]]; then
  if command -v ccache >/dev/null 2>&1; then
    # ccache makes the paths of most options relative (CCACHE_BASEDIR), but not
    # those behind -Xclang, which name the precompiled header: paths in the build
    # folder, where the compiler runs, are made relative here.
    relative=("${args[@]/#"$PWD"\//}")
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
    export CCACHE_PCH_EXTSUM=1
    exec ccache "${relative[@]}"
  fi
  exec "$@"
fi

"$@"
[[ -n "$depfile" && -f "$depfile" ]] || { echo "compiler-launcher: no dependency file for $output" >&2; exit 1; }
{
  "$1" --version
  printf '%s\n' "${args[@]:1}" | sed "s#$root#<root>#g" | grep -vE '^(<root>/build/|[^-<].*\.(pch|o|d)$)' || true
  # The contents of every header, not their paths: the header list is in the clone.
  sed -e 's/^[^:]*://' -e 's/\\$//' "$depfile" | tr ' ' '\n' | grep -v '^$' | sort -u |
    xargs sha256sum | cut -d' ' -f1 | sort
} | sha256sum | cut -d' ' -f1 >"$output.sum"
