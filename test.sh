#!/usr/bin/env bash
# Installs dependencies, builds the sanitizer presets and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
jobs="$(nproc)"
# Let clones in other folders (CI's fresh clone) share the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
# The notification delegate chain on real threads under ThreadSanitizer: the
# preset builds that one program and what it links, nothing else.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan
