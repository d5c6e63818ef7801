#!/usr/bin/env bash
# Installs dependencies, builds the release preset and runs the main job.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
echo "Built everything under build/release."
echo "Nothing to start yet: the local backend and the app are not part of this build."
