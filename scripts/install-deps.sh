#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
# Safe to run again: apt-get skips what is already there, npm ci is cheap when the lock file is unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  build-essential cmake ninja-build pkg-config gperf
  libgtk-4-dev libwebkitgtk-6.0-dev libcurl4-openssl-dev libsecret-1-dev
  libsodium-dev libbrotli-dev nlohmann-json3-dev libgtest-dev libgmock-dev
  xvfb xdotool x11-utils webkit2gtk-driver dbus dbus-x11 gnome-keyring libsecret-tools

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
  echo "install-deps: node and npm are required" >&2
  exit 1
fi

(cd interface && npm ci --no-audit --no-fund --loglevel=error)
