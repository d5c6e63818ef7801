#!/usr/bin/env bash
# Builds one fuzz target with libFuzzer (the fuzz preset) and fuzzes it for a
# while from its corpus; new inputs stay in a scratch copy, crashes in
# build/fuzz/artifacts; a target's dictionary (fuzz/<name>.dict) is used when
# there is one. Usage: ./fuzz.sh fuzz_sheet_content 300
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
name="${1:?fuzz target, such as fuzz_sheet_content}"
seconds="${2:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$name"
work="build/fuzz/corpus/${name#fuzz_}"
mkdir -p "$work" build/fuzz/artifacts
cp -n "fuzz/corpus/${name#fuzz_}/"* "$work/" 2>/dev/null || true
dict=()
[ -f "fuzz/${name#fuzz_}.dict" ] && dict=(-dict="fuzz/${name#fuzz_}.dict")
"build/fuzz/fuzz/$name" "$work" "${dict[@]}" -timeout=2 -max_len=65536 -max_total_time="$seconds" \
  -artifact_prefix=build/fuzz/artifacts/ -print_final_stats=1
