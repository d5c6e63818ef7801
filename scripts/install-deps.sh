#!/usr/bin/env bash
# Installs every Debian package listed in scripts/deps.txt. Quick when all is there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/deps.txt")

missing=()
for pkg in "${wanted[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
updated=0
apt_install() {
  ((updated)) || $sudo apt-get update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}
if ((${#missing[@]} > 0)); then
  echo "installing: ${missing[*]}"
  apt_install "${missing[@]}"
fi

# Node packages for the interop test, pinned by the lockfile; npm ci only when it changed.
root="$(dirname "$here")"
if [[ -f "$root/package-lock.json" ]]; then
  if [[ ! -d "$root/node_modules" || "$root/package-lock.json" -nt "$root/node_modules" ]]; then
    # Debian's nodejs may ship npm itself; the separate package only when it does not.
    command -v npm >/dev/null || apt_install npm
    (cd "$root" && npm ci --no-audit --no-fund)
    touch "$root/node_modules"
  fi
fi
