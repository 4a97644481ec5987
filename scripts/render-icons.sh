#!/usr/bin/env bash
# Renders the program's icon packaging/icons/vexplot.svg into the PNGs kept
# beside it (16 to 256 pixels), for desktops that do not draw SVG icons. Run
# it after changing the drawing and commit the PNGs; the build only copies
# them. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png --output "vexplot-$size.png" vexplot.svg
done
