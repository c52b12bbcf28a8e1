#!/usr/bin/env bash
# Kills a process with SIGKILL in the middle of a run of library writes, again and again, and
# counts the library files left torn (expected: 0). Prints the figures; it asserts nothing.
#
#   kill_during_writes.sh WRITER [RUNS] [DIR]   (WRITER: the built lumeno_store_crash_writer)
set -euo pipefail
writer=$1
runs=${2:-300}
dir=${3:-$(mktemp -d "$PWD/.lumeno-kill-XXXXXX")}
whole=0 torn=0 absent=0
for ((i = 0; i < runs; i++)); do
  "$writer" write "$dir" &
  pid=$!
  sleep "0.0$((RANDOM % 90 + 10))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  status=0
  "$writer" check "$dir" || status=$?
  case $status in
    0) whole=$((whole + 1)) ;;
    2) absent=$((absent + 1)) ;;
    *) torn=$((torn + 1)) ;;
  esac
done
echo "kills: $runs  whole: $whole  absent before the first write: $absent  torn: $torn"
rm -rf "$dir"
