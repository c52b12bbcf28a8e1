#!/usr/bin/env bash
# check-production.sh [BUILD_DIR]: builds the production flavour once (the application only, no
# test executables), checks that the development address is not in it, and that it ignores
# what only a test-hook build reads: started with --automation and every LUMENO_TEST_* variable
# set, it still opens its window at once (a test-hook build would wait for a driver, or stop at
# the forced context failure) and closes with status 0. WebKit's inspector variables (the
# remote inspector a driver attaches to, and its HTTP front end) are set too, each naming a free
# loopback port: nothing may listen there while the window is open, as a listener would serve
# the page to any local program. Run it under scripts/with-desktop.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/production}
# A well-formed update key whose secret nobody holds: this build never installs anything.
key=$(python3 -c 'import base64; print(base64.b64encode(b"untrusted comment: minisign public key 0000000000000000\n" + base64.b64encode(bytes(42)) + b"\n").decode())')
mkdir -p "$dir"
export LUMENO_INTERFACE_DIST=$(cd "$dir" && pwd)/interface-dist
VITE_LUMENO_APP_ENV=production VITE_LUMENO_SERVICE_ORIGIN=https://desk.lumeno.test \
  npx vite build --config interface/vite.config.ts --logLevel warn
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMENO_INTERFACE_DIST="$LUMENO_INTERFACE_DIST" \
  -DLUMENO_FLAVOUR=production -DLUMENO_TEST_HOOKS=OFF -DLUMENO_SERVICE_ORIGIN=https://desk.lumeno.test \
  -DLUMENO_UPDATE_ORIGIN=https://updates.lumeno.test -DLUMENO_UPDATE_PUBLIC_KEY="$key" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target lumeno
# The development address, and the policy loosened for it, are not compiled in.
if grep -qa "localhost:3022" "$dir/lumeno"; then
  echo "check-production: the production build carries the development address" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/lumeno-production.XXXXXX)
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
inspector_port=$(free_port)
inspector_http_port=$(free_port)

LUMENO_TEST_FAIL_CONTEXT=1 LUMENO_TEST_SAVE_DIALOG="$scratch/export.pdf" LUMENO_TEST_OPENER_LOG="$scratch/opened" \
  LUMENO_TEST_UPDATE_ENDPOINT=http://127.0.0.1:9/latest.json LUMENO_TEST_UPDATE_PUBLIC_KEY="$key" \
  WEBKIT_INSPECTOR_SERVER=127.0.0.1:$inspector_port WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:$inspector_http_port \
  "$dir/lumeno" --automation --automation-unique >"$scratch/out" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lumeno$' | head -n1) || {
  echo "check-production: no window within 60 s; the build read a test setting" >&2
  cat "$scratch/out" >&2
  exit 1
}
# The web context, and any inspector it was asked for, started before the window showed.
for port in "$inspector_port" "$inspector_http_port"; do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "check-production: the production build serves its page on 127.0.0.1:$port" >&2
    exit 1
  fi
done
# Debian's python, which has python3-xlib; another python on PATH may not.
/usr/bin/python3 e2e/harness/x11.py close "$window"
set +e
timeout 60 tail --pid="$app_pid" -f /dev/null
wait "$app_pid"
status=$?
set -e
app_pid=""
if [ "$status" -ne 0 ]; then
  echo "check-production: the production build ended with status $status" >&2
  cat "$scratch/out" >&2
  exit 1
fi
echo "check-production: the production build ignores --automation and the test settings"
