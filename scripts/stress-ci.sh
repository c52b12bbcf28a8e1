#!/usr/bin/env bash
# stress-ci.sh [RUNS]: runs the host tests and the end-to-end journeys RUNS times (default 1)
# while stress-ng keeps twice as many CPU workers busy as there are cores, then prints how many
# runs there were, how many tests failed, and the name of each failing test.
#
# A suite that passes only on an idle machine is broken; this is how to find out before CI does.
# The journeys' stand-in holds the fixed port 3022, which other runs on the machine may hold, so
# the runs go into a private network namespace of their own (loopback only, with a default route
# so the page still counts itself online) when the script may make one (as root). Installing and
# building happen before that: inside, the package registries cannot be reached, and npm would
# wait on them without end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-1}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: stress-ci.sh [RUNS]" >&2; exit 2; }

if [ "${LUMENO_STRESS_NETNS:-}" != 1 ]; then
  bash scripts/install-deps.sh
  bash scripts/build-host.sh build/test -DLUMENO_TEST_HOOKS=ON >/dev/null
  if unshare --net true 2>/dev/null; then
    exec unshare --net bash -c 'ip link set lo up && ip route add default dev lo && LUMENO_STRESS_NETNS=1 exec bash "$0" "$1"' \
      scripts/stress-ci.sh "$runs"
  fi
  echo "stress-ci: no private network namespace (run as root for one); the journeys use this machine's port 3022" >&2
fi

logs=$(mktemp -d /tmp/lumeno-stress.XXXXXX)
workers=$(( 2 * $(nproc) ))
stress_pid=""
stop_stress() {
  if [ -n "$stress_pid" ]; then
    kill -TERM "$stress_pid" 2>/dev/null || true
    wait "$stress_pid" 2>/dev/null || true
    stress_pid=""
  fi
}
trap stop_stress EXIT

stress-ng --cpu "$workers" --quiet &
stress_pid=$!
echo "stress-ng: $workers CPU workers (pid $stress_pid); logs in $logs"

failures=0
failed_names=()
for run in $(seq "$runs"); do
  started=$SECONDS
  host_log="$logs/host-$run.log"
  journeys_json="$logs/journeys-$run.json"
  journeys_log="$logs/journeys-$run.log"

  bash scripts/with-desktop.sh ctest --test-dir build/test --output-on-failure -j "$(nproc)" >"$host_log" 2>&1 || true
  # ctest lists each failed test after "The following tests FAILED:" as "<n> - <name> (<why>)".
  mapfile -t host_failed < <(sed -n '/The following tests FAILED:/,$p' "$host_log" | sed -n 's/^[[:space:]]*[0-9]* - \(.*\) ([^)]*)$/\1/p')
  if ! grep -q "tests passed" "$host_log"; then
    host_failed+=("host tests did not finish (see $host_log)")
  fi

  LUMENO_APP="$root/build/test/lumeno" npx vitest run --config e2e/vitest.config.ts \
    --reporter=default --reporter=json --outputFile.json="$journeys_json" >"$journeys_log" 2>&1 || true
  mapfile -t journeys_failed < <(node -e '
    const fs = require("node:fs");
    const file = process.argv[1];
    if (!fs.existsSync(file)) { console.log("journeys did not finish (see " + process.argv[2] + ")"); process.exit(0); }
    const report = JSON.parse(fs.readFileSync(file, "utf8"));
    for (const suite of report.testResults) {
      const name = suite.name.replace(/^.*\/e2e\//, "e2e/");
      const failedTests = suite.assertionResults.filter((t) => t.status === "failed");
      for (const t of failedTests) console.log(name + " > " + t.fullName);
      // A file that failed outside its tests (a hook, an import) has no failed test to name.
      if (suite.status === "failed" && failedTests.length === 0) console.log(name + " (" + (suite.message || "failed") + ")");
    }' "$journeys_json" "$journeys_log")

  run_failed=("${host_failed[@]}" "${journeys_failed[@]}")
  failures=$(( failures + ${#run_failed[@]} ))
  echo "run $run: ${#host_failed[@]} host and ${#journeys_failed[@]} journey failures in $(( SECONDS - started )) s"
  for name in "${run_failed[@]}"; do
    echo "  FAILED $name"
    failed_names+=("$name")
  done
done

stop_stress
echo "runs: $runs"
echo "failures: $failures"
if [ "$failures" -gt 0 ]; then
  echo "failing tests:"
  printf '%s\n' "${failed_names[@]}" | sort | uniq -c | sed 's/^ */  /'
  exit 1
fi
