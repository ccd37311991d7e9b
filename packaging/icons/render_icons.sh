#!/usr/bin/env bash
# Renders the committed PNG sizes of the application icon from ormhold.svg;
# run it after editing the drawing (needs rsvg-convert, package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" ormhold.svg -o "ormhold-$size.png"
done
