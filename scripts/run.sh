#!/usr/bin/env bash
# Builds Lumeno in the development flavour and starts it beside the stand-in desk service
# with its demo account.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-host.sh build/dev

npx tsx dev/desk-service/src/main.ts &
service_pid=$!
trap 'kill $service_pid 2>/dev/null || true' EXIT

bash scripts/install-desktop-entry.sh build/dev/lumeno
build/dev/lumeno "$@"
