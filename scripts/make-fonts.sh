#!/usr/bin/env bash
# Remakes the four interface faces in assets/fonts from the pinned font packages in
# node_modules. The build never runs this: the resulting WOFF2 files are committed, so builds
# need neither the packages' font sources nor fontTools.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! /usr/bin/python3 -c 'import fontTools, brotli' 2>/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends python3-fonttools python3-brotli
fi
for p in @fontsource-variable/hanken-grotesk @fontsource-variable/geist-mono source-serif; do
  [ -d "node_modules/$p" ] || { echo "make-fonts: node_modules/$p is missing; run npm ci" >&2; exit 1; }
done

# Debian's python, because fontTools comes from Debian and may be absent from another python.
/usr/bin/python3 scripts/make_fonts.py node_modules assets/fonts
ls -l assets/fonts assets/fonts/LICENSES
