#!/usr/bin/env bash
# Builds Lumeno in the development flavour and starts it beside the stand-in desk service
# with its demo account. Stops the service when the application ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-host.sh build/dev --app-only

# The service runs in a process group of its own (tsx starts node as a child), so it is
# stopped whole, by its id.
setsid node_modules/.bin/tsx dev/desk-service/src/main.ts &
service_pid=$!
trap 'kill -- -"$service_pid" 2>/dev/null || true' EXIT
for _ in $(seq 150); do
  (exec 3<>/dev/tcp/127.0.0.1/3022) 2>/dev/null && break
  kill -0 "$service_pid" 2>/dev/null || { echo "run: the stand-in desk service did not start" >&2; exit 1; }
  sleep 0.2
done

bash scripts/install-desktop-entry.sh "$(pwd)/build/dev/lumeno"
build/dev/lumeno "$@"
