#!/usr/bin/env bash
# build-host.sh BUILD_DIR [cmake -D options...]: builds the interface bundle, then the host
# that embeds it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: build-host.sh BUILD_DIR [cmake -D options...]" >&2; exit 2; }
dir=$1
shift
npx vite build --config interface/vite.config.ts --logLevel warn
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
