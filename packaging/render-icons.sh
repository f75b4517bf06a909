#!/usr/bin/env bash
# Renders the icon's PNG sizes from its SVG; run after changing the SVG and commit the PNGs.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/icons"
ICON=org.example.orvalis
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$ICON.svg" --output "$ICON-$size.png"
done
