#!/usr/bin/env bash
# build-host.sh BUILD_DIR [--app-only] [cmake -D options...]: builds the interface bundle, then
# the host that embeds it (with --app-only the application alone, not the test executables).
# Nothing is rebuilt that has not changed: the bundle is made again only when its sources or
# settings changed, and files whose bytes are the same keep their times, so the host is neither
# re-embedded nor relinked.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: build-host.sh BUILD_DIR [--app-only] [cmake -D options...]" >&2; exit 2; }
dir=$1
shift
targets=()
if [ "${1:-}" = --app-only ]; then
  targets=(--target lumeno)
  shift
fi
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
dir=$(cd "$dir" && pwd)
# Each build folder embeds a bundle of its own, so two builds at once never mix their files.
dist=$dir/interface-dist

# Everything the bundle is made from: the interface's files, the committed assets, the installed
# packages (through their lock) and the settings handed to Vite.
fingerprint() {
  {
    find interface -path interface/dist -prune -o -type f -print0 | sort -z | xargs -0 sha256sum
    find assets -type f -print0 | sort -z | xargs -0 sha256sum
    sha256sum package-lock.json tsconfig.json
    env | sort | grep '^VITE_' || true
  } | sha256sum | cut -d' ' -f1
}

# Copies into $2 only the files of $1 whose bytes differ, and drops files $1 no longer has.
sync_changed() {
  local from=$1 to=$2 f
  while IFS= read -r -d '' f; do
    if ! cmp -s "$from/$f" "$to/$f"; then
      mkdir -p "$(dirname "$to/$f")"
      cp "$from/$f" "$to/$f"
    fi
  done < <(cd "$from" && find . -type f -print0)
  while IFS= read -r -d '' f; do
    [ -e "$from/$f" ] || rm "$to/$f"
  done < <(cd "$to" && find . -type f -print0)
}

wanted=$(fingerprint)
if [ ! -f "$dist/index.html" ] || [ "$(cat "$dist.fingerprint" 2>/dev/null)" != "$wanted" ]; then
  rm -f "$dist.fingerprint"
  LUMENO_INTERFACE_DIST=$dist.new npx vite build --config interface/vite.config.ts --logLevel warn
  mkdir -p "$dist"
  sync_changed "$dist.new" "$dist"
  rm -rf "$dist.new"
  echo "$wanted" > "$dist.fingerprint"
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMENO_INTERFACE_DIST="$dist" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
