#!/usr/bin/env bash
# Builds Lumeno in the development flavour and starts it beside the stand-in desk service
# with its demo account. Stops the service when the application ends. The application is not
# started when the stand-in did not start (another process holding its port, say), since it
# would talk to whatever answers there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-host.sh build/dev --app-only

source scripts/desk-service.sh
desk_service_pid=""
trap '[ -z "$desk_service_pid" ] || kill -- -"$desk_service_pid" 2>/dev/null || true' EXIT
start_desk_service || exit 1

bash scripts/install-desktop-entry.sh "$(pwd)/build/dev/lumeno"
build/dev/lumeno "$@"
