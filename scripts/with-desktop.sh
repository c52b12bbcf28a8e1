#!/usr/bin/env bash
# with-desktop.sh COMMAND...: runs COMMAND under a fresh Xvfb display and a private session bus
# with an unlocked gnome-keyring, with every XDG folder in a scratch directory, and stops
# everything it started, also on failure.
set -euo pipefail
scratch=$(mktemp -d /tmp/lumeno-desktop.XXXXXX)
mkdir -p "$scratch"/{runtime,cache,data,config,home}
chmod 700 "$scratch/runtime"

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "with-desktop: no free display" >&2; exit 1; }

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

export DISPLAY=$display GTK_A11Y=none NO_AT_BRIDGE=1 GDK_BACKEND=x11
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# Inside the private bus: unlock a keyring for the credential store, then run the command.
dbus-run-session -- bash -c '
  echo -n lumeno-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  exec "$@"
' with-desktop "$@"
