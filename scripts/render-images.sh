#!/bin/bash
# Renders the double-density drawings (name@2x.png) of the program's icons from their SVG
# sources in resources/images/svg; Qt picks them on screens scaled by 1.5 or more. Run it after
# changing a source, and commit the PNGs (the build takes them as they are). Needs rsvg-convert
# (librsvg2-bin, which scripts/setup.sh installs).
set -euo pipefail
images="$(cd "$(dirname "$0")/.." && pwd)/resources/images"
render() { # source size target
  rsvg-convert --width="$2" --height="$2" --format=png --output="$images/$3" "$images/$1"
}
render zarvo.svg 64 zarvo@2x.png
render svg/back.svg 64 back@2x.png
render svg/globe.svg 64 globe@2x.png
for name in back forward stop refresh home search; do
  render "svg/toolbar-$name.svg" 48 "toolbar/$name@2x.png"
done
