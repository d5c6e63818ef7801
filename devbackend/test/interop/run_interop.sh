#!/usr/bin/env bash
# Starts the local backend on a free port with a throwaway data dir, runs the
# JavaScript client's interop checks against it, then stops it.
# usage: run_interop.sh BACKEND_BINARY REPO_ROOT
set -euo pipefail
backend="$1"
root="$2"
skip_code=77

if [[ ! -d "$root/node_modules/@supabase/supabase-js" || ! -d "$root/node_modules/ws" ]]; then
  echo "SKIP: node_modules is missing; run scripts/install-deps.sh first" >&2
  exit "$skip_code"
fi
command -v node >/dev/null || { echo "node is missing" >&2; exit 1; }

data_dir="$(mktemp -d)"
log="$data_dir/backend.log"
pid=""
cleanup() {
  if [[ -n "$pid" ]]; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$data_dir"
}
trap cleanup EXIT

# Port 0: the backend picks a free one and prints it.
"$backend" --port 0 --data-dir "$data_dir" --seed "$root/devbackend/seed/demo.json" --quiet >"$log" 2>&1 &
pid=$!

url=""
for _ in $(seq 1 200); do
  url="$(sed -n 's/^listening on \(http:[^ ]*\)$/\1/p' "$log" | head -n 1)"
  [[ -n "$url" ]] && curl -fs "$url/health" >/dev/null 2>&1 && break
  url=""
  kill -0 "$pid" 2>/dev/null || { echo "the local backend did not start:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.05
done
[[ -n "$url" ]] || { echo "the local backend did not answer:" >&2; cat "$log" >&2; exit 1; }

status=0
set +e
QUORVEL_URL="$url" \
  QUORVEL_ANON_KEY="$(jq -r .anon_key "$data_dir/keys.json")" \
  QUORVEL_SEED="$root/devbackend/seed/demo.json" \
  node --test --test-reporter=spec "$root/devbackend/test/interop/supabase_js_test.mjs"
status=$?
# A clean stop matters too: sanitizer builds report at exit.
kill -TERM "$pid" 2>/dev/null
wait "$pid"
backend_status=$?
pid=""
set -e
if ((backend_status != 0)); then
  echo "the local backend stopped with status $backend_status" >&2
  status=1
fi
if ((status != 0)); then
  echo "--- backend log ---" >&2
  tail -n 60 "$log" >&2
fi
exit "$status"
