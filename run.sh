#!/usr/bin/env bash
# Installs dependencies, builds the release preset and starts quorvel: the app
# in a browser page, with the local backend in-process on the demo data set.
# Prints the page's address and the demo login. Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
cmake --preset release >/dev/null
# Only what it runs: the tests' libraries are not built here.
cmake --build --preset release -j "$(nproc)" --target quorvel quorvel_assets

data_dir="${QUORVEL_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quorvel}"
port="${QUORVEL_PORT:-8390}"
echo
echo "Open the address below in a browser; the page's token is in it."
exec build/release/host/quorvel --port "$port" --data-dir "$data_dir" --web-root host/web \
  --seed devbackend/seed/demo.json
