#!/usr/bin/env bash
# with-desktop.sh COMMAND...: runs COMMAND under a fresh Xvfb display and a private session bus
# with an unlocked gnome-keyring, with every XDG folder and HOME in a scratch directory, and
# stops everything it started, by process id, also on failure. Exits with COMMAND's status.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: with-desktop.sh COMMAND..." >&2; exit 2; }
scratch=$(mktemp -d /tmp/lumeno-desktop.XXXXXX)
mkdir -p "$scratch"/{runtime,cache,data,config,home}
chmod 700 "$scratch/runtime"

xvfb_pid=""
display=""
# Processes the command left running (a web process outliving the application a test killed)
# go on writing into the scratch folders, and removing those under them fails. They are known
# by the cache folder in the environment they were started with; this script's own process was
# started before it set that folder, and the scan runs with the folder unset, so neither matches.
leftovers() {
  env -u XDG_CACHE_HOME grep -lsxzF "XDG_CACHE_HOME=$scratch/cache" /proc/[0-9]*/environ 2>/dev/null |
    env -u XDG_CACHE_HOME cut -d/ -f3 || true
}
stop_leftovers() {
  local pids
  pids=$(leftovers)
  [ -n "$pids" ] || return 0
  echo "with-desktop: stopping what the command left running: $(echo $pids)" >&2
  kill -TERM $pids 2>/dev/null || true
  for _ in $(seq 50); do
    [ -z "$(leftovers)" ] && return 0
    sleep 0.1
  done
  kill -KILL $(leftovers) 2>/dev/null || true
  for _ in $(seq 50); do
    [ -z "$(leftovers)" ] && return 0
    sleep 0.1
  done
  echo "with-desktop: processes still running after being killed: $(leftovers)" >&2
}
cleanup() {
  unset XDG_CACHE_HOME
  stop_leftovers
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  [ -z "$display" ] || rm -f "/tmp/.X$display-lock"
  rm -rf "$scratch"
}
trap cleanup EXIT

# The display number is claimed through its lock file, and only when no socket file exists for
# it: Xvfb's own choice (-displayfd alone) looks only at the sockets of its network namespace,
# so a run inside `unshare --net` could replace the /tmp/.X11-unix socket file of a display
# another run serves, and the sandboxed web process, which reaches the display only through
# that file, would fail to start. The journeys claim theirs the same way (e2e/harness/display.ts).
claim_display() {
  local n lock holder
  for n in $(seq "$1" 999); do
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    lock="/tmp/.X$n-lock"
    holder=""
    [ -e "$lock" ] && holder=$(tr -d ' \n' <"$lock" 2>/dev/null || true)
    if [ -n "$holder" ] && ! kill -0 "$holder" 2>/dev/null; then rm -f "$lock"; fi
    if (set -o noclobber; printf '%10d\n' $$ >"$lock") 2>/dev/null; then
      echo "$n"
      return 0
    fi
  done
  return 1
}

# A server that cannot listen on the claimed number (another namespace's server holds it) ends
# at once; the next number is tried. -noreset: by default the server resets whenever its last
# client leaves, and a test connecting during that reset fails with "cannot open display" —
# parallel tests come and go often enough to hit it.
next=10
for _ in $(seq 10); do
  display=$(claim_display "$next") || { echo "with-desktop: no free X display" >&2; exit 1; }
  next=$(( display + 1 ))
  : >"$scratch/display"
  Xvfb ":$display" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$scratch/display" ] && break
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  rm -f "/tmp/.X$display-lock"
  display=""
done
[ -n "$display" ] || { echo "with-desktop: Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$display" GTK_A11Y=none NO_AT_BRIDGE=1 GDK_BACKEND=x11
export GSETTINGS_BACKEND=memory
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# A session bus with no service directories: nothing is started on demand (the accessibility
# bus, portals), so no call waits for a service to be activated on a busy machine; it holds only
# what is started here. Inside it: an unlocked keyring for the credential store (kept in the
# foreground so it can be stopped by its pid rather than outliving the bus), then the command.
cat >"$scratch/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
set +e
dbus-run-session --config-file="$scratch/bus.conf" -- bash -c '
  printf %s lumeno-test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null" EXIT
  keyring_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
  }
  for _ in $(seq 200); do keyring_up && break; sleep 0.1; done
  keyring_up || { echo "with-desktop: the keyring did not appear on the bus within 20 s" >&2; exit 1; }
  "$@"
' with-desktop "$@"
status=$?
set -e
exit $status
