# The stand-in desk service for the run command; sourced by scripts/run.sh.
#
# start_desk_service: builds the stand-in's bundle when its sources changed (build/desk-service),
# starts it in a process group of its own (its id in desk_service_pid, so it is stopped whole, by
# that id) and returns once the stand-in itself says it listens: it writes its address on a
# descriptor when its port is bound. A probe of the port could not tell it from another process
# holding that port. A stand-in that ends first (its port held, its state file unreadable) has
# said why on standard error; the function then fails and leaves nothing running.
start_desk_service() {
  local port="${DESK_SERVICE_PORT:-3022}" bundle ready_dir ready_line=""
  bundle=$(node dev/desk-service/bundle.mjs build/desk-service) || return 1
  ready_dir=$(mktemp -d) || return 1
  mkfifo -m 600 "$ready_dir/ready" || { rm -rf "$ready_dir"; return 1; }
  DESK_SERVICE_READY_FD=3 setsid node "$bundle" 3>"$ready_dir/ready" &
  desk_service_pid=$!
  # Waits until the stand-in writes its address, or ends and the pipe closes empty.
  read -r -t 120 ready_line <"$ready_dir/ready" || true
  rm -rf "$ready_dir"
  if [ -z "$ready_line" ]; then
    kill -- -"$desk_service_pid" 2>/dev/null || true
    wait "$desk_service_pid" 2>/dev/null || true
    desk_service_pid=""
    echo "run: the stand-in desk service did not start on port $port, so the application is not started" >&2
    return 1
  fi
}
