#!/usr/bin/env bash
# The one test command: installs what it needs, builds everything, and runs every test:
# the typecheck, the interface and stand-in service units, the host's unit and functional
# tests, and the end-to-end journeys in the real window.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

echo "== typecheck"
npx tsc -p tsconfig.json

echo "== the interface's rooms import only downwards"
node scripts/upward-imports.mjs

echo "== interface and stand-in service tests"
npx vitest run --config interface/vitest.config.ts
if [ -f dev/desk-service/vitest.config.ts ]; then
  npx vitest run --config dev/desk-service/vitest.config.ts
fi

echo "== host build (development flavour, test hooks on)"
bash scripts/build-host.sh build/test -DLUMENO_TEST_HOOKS=ON

echo "== production build (built once, checked to ignore the test hooks)"
bash scripts/with-desktop.sh bash scripts/check-production.sh build/production

echo "== host tests"
# The functional tests need a display and a private session bus with an unlocked keyring.
bash scripts/with-desktop.sh ctest --test-dir build/test --output-on-failure -j "$(nproc)"

echo "== end to end"
# Each journey starts its own display, bus and keyring; none is skipped when the binary is absent.
LUMENO_APP="$root/build/test/lumeno" npx vitest run --config e2e/vitest.config.ts
