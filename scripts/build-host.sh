#!/usr/bin/env bash
# build-host.sh BUILD_DIR [cmake -D options...]: builds the interface bundle, then the host
# that embeds it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: build-host.sh BUILD_DIR [cmake -D options...]" >&2; exit 2; }
dir=$1
shift
# The interface is built for the same flavour as the host: it reads the environment and, in a
# production build, the service origin at build time.
flavour=development
origin=""
for arg in "$@"; do
  case $arg in
    -DLUMENO_FLAVOUR=*) flavour=${arg#*=} ;;
    -DLUMENO_SERVICE_ORIGIN=*) origin=${arg#*=} ;;
    -DLUMENO_TEST_HOOKS=ON) export VITE_LUMENO_TEST_HOOKS=1 ;;
  esac
done
export VITE_LUMENO_APP_ENV=$flavour
if [ "$flavour" = production ]; then export VITE_LUMENO_SERVICE_ORIGIN=$origin; fi
mkdir -p "$dir"
# Each build folder embeds a bundle of its own, so two builds at once never mix their files.
export LUMENO_INTERFACE_DIST=$(cd "$dir" && pwd)/interface-dist
npx vite build --config interface/vite.config.ts --logLevel warn
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMENO_INTERFACE_DIST="$LUMENO_INTERFACE_DIST" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
