#!/usr/bin/env bash
# Renders brelquin.svg into the PNG sizes the hicolor theme wants. Run by hand
# after editing the drawing and commit the PNGs: the build only copies them,
# so it needs no SVG renderer. Prefers rsvg-convert (librsvg2-bin); falls back
# to ImageMagick's convert.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sizes=(16 22 24 32 48 64 128 256)
mkdir -p "$here/png"

render() { # size output
  if command -v rsvg-convert >/dev/null; then
    rsvg-convert -w "$1" -h "$1" "$here/brelquin.svg" -o "$2"
  else
    /usr/bin/convert -background none -density 384 "$here/brelquin.svg" \
      -resize "$1x$1" "$2"
  fi
}

for size in "${sizes[@]}"; do
  out="$here/png/$size.png"
  render "$size" "$out"
  # Drop timestamps and other chunks so a re-render of the same drawing gives
  # the same bytes and no spurious diff.
  if [ -x /usr/bin/convert ]; then
    /usr/bin/convert "$out" -strip -define png:exclude-chunks=date,time "PNG32:$out"
  fi
  echo "$out"
done
