#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
# Safe to run again: apt-get runs only for missing packages, and npm ci only when the lock file
# is newer than what node_modules holds (so a working tree's node_modules is left alone).
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  build-essential cmake ninja-build pkg-config gperf
  libgtk-4-dev libwebkitgtk-6.0-dev libcurl4-openssl-dev libsecret-1-dev
  libsodium-dev libbrotli-dev nlohmann-json3-dev libgtest-dev libgmock-dev
  # The desktop the host's functional tests and the end-to-end journeys run on.
  xvfb xdotool x11-utils webkit2gtk-driver dbus dbus-x11 gnome-keyring libsecret-tools
  openbox python3 python3-xlib xdg-utils
  # CPU load for scripts/stress-ci.sh.
  stress-ng
)

missing=()
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "install-deps: Node.js 20 or newer with npm is required" >&2
  exit 1
fi
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "install-deps: Node.js $(node --version) is too old; the interface build needs 20.19 or newer" >&2
  exit 1
fi

installed=node_modules/.package-lock.json
if [ ! -f "$installed" ] || [ package-lock.json -nt "$installed" ] || [ package.json -nt "$installed" ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
