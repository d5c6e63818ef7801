#!/usr/bin/env bash
# Installs dependencies, builds the release preset and starts the local backend
# with the demo data set. Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
cmake --preset release >/dev/null
# Only what it runs: the tests' libraries are not built here.
cmake --build --preset release -j "$(nproc)" --target quorvel-devbackend

seed="devbackend/seed/demo.json"
data_dir="${QUORVEL_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quorvel-devbackend}"
port="${QUORVEL_PORT:-54321}"
email="$(jq -r '.users[0].email' "$seed")"
password="$(jq -r '.users[0].password' "$seed")"

backend="build/release/devbackend/quorvel-devbackend"
"$backend" --port "$port" --data-dir "$data_dir" --seed "$seed" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' INT TERM EXIT

# The backend prints "listening on ..." once it serves; wait for the keys it keeps.
for _ in $(seq 1 100); do
  if curl -fs "http://127.0.0.1:$port/health" >/dev/null 2>&1; then break; fi
  kill -0 "$pid" 2>/dev/null || { echo "the local backend did not start" >&2; exit 1; }
  sleep 0.1
done
echo
echo "Local backend: http://127.0.0.1:$port"
echo "Demo login:    $email / $password"
echo "Anon key:      in $data_dir/keys.json (owner-only file)"
echo "Mails (codes): $data_dir/outbox.txt"
echo "Ctrl-C stops it."
wait "$pid"
