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
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor, so two runs on one
# machine never race for the same display.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "with-desktop: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "with-desktop: Xvfb gave no display" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$scratch/display")" GTK_A11Y=none NO_AT_BRIDGE=1 GDK_BACKEND=x11
export GSETTINGS_BACKEND=memory
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# Inside the private bus: an unlocked keyring for the credential store (kept in the foreground
# so it can be stopped by its pid rather than outliving the bus), then the command.
set +e
dbus-run-session -- bash -c '
  printf %s lumeno-test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null" EXIT
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  "$@"
' with-desktop "$@"
status=$?
set -e
exit $status
