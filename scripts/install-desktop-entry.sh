#!/usr/bin/env bash
# install-desktop-entry.sh BINARY: registers BINARY as the handler of lumeno: links for this
# user, by writing a .desktop file into $XDG_DATA_HOME/applications (default
# ~/.local/share/applications) and refreshing the desktop's caches when their tools exist.
# Safe to run again; harmless on a machine without a desktop.
set -euo pipefail

binary=${1:?usage: install-desktop-entry.sh BINARY}
case "$binary" in
  /*) ;;
  *) binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")" ;;
esac
[ -x "$binary" ] || { echo "install-desktop-entry: $binary is not an executable" >&2; exit 1; }

# A plain path goes in as it is: Debian 12's xdg-open, outside a named desktop, cannot run an
# entry whose Exec path is quoted. Any other path is quoted: inside double quotes " ` $ and \
# take a backslash, and the file's string escaping doubles every backslash again.
if [[ $binary =~ ^[A-Za-z0-9_./+-]+$ ]]; then
  exec_path=$binary
else
  exec_path="\"$(printf '%s' "$binary" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g')\""
fi

apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
entry="$apps/com.lumeno.desktop.desktop"
tmp=$(mktemp "$apps/.com.lumeno.desktop.XXXXXX")
cat >"$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Lumeno
Comment=A writing desk for poems and stories
Exec=$exec_path %u
Terminal=false
Categories=Office;WordProcessor;
MimeType=x-scheme-handler/lumeno;
StartupNotify=true
ENTRY
chmod 0644 "$tmp"
mv -f "$tmp" "$entry"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default com.lumeno.desktop.desktop x-scheme-handler/lumeno >/dev/null 2>&1 || true
fi
echo "$entry"
