#!/bin/bash
# Sets up, builds and packages ZARVOBrowser mini as a Debian package (CPack). The build tree is
# build/ (as scripts/build.sh), configured for the prefix /usr; the package lands in build/ and
# its path is the only line printed on stdout. Install it with: sudo apt-get install ./build/zarvobrowser_*.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# Everything but the path goes to stderr, so that callers can take the path from stdout.
bash "$here/scripts/setup.sh" >&2
bash "$here/scripts/build.sh" -DCMAKE_INSTALL_PREFIX=/usr >&2
cd "$here/build"
rm -f zarvobrowser_*.deb
cpack -G DEB >&2
deb="$(ls -1 "$here"/build/zarvobrowser_*.deb)"
dpkg-deb --info "$deb" >&2
echo "$deb"
