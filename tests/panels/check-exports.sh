#!/bin/sh
# Opens the pictures that panels_tests exported (SaveExportTest) with ImageMagick, a reader that
# is not ours: each must have its size and, at one point, its colour and alpha.
# Usage: check-exports.sh EXPORTS_FOLDER
set -u
dir=$1
failed=0
if ! command -v convert >/dev/null 2>&1; then
  echo "ImageMagick's convert is not installed (scripts/install-packages installs it)"
  exit 1
fi
# file[frame] x y width height red green blue alpha tolerance (of the colour; the alpha is exact)
check() {
  got=$(convert "$dir/$1" -format "%w %h %[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)] %[fx:int(255*p{$2,$3}.a+0.5)]" info: 2>&1)
  set -- "$@" $got
  # $11.. are what ImageMagick read
  if [ $# -ne 16 ] || [ "${11}" != "$4" ] || [ "${12}" != "$5" ]; then
    echo "$1: expected $4x$5, read: $got"; failed=1; return
  fi
  name=$1 tolerance=${10}
  for pair in "$6 ${13} $tolerance" "$7 ${14} $tolerance" "$8 ${15} $tolerance" "$9 ${16} 0"; do
    set -- $pair
    d=$(( $1 - $2 )); [ $d -lt 0 ] && d=$(( -d ))
    if [ $d -gt "$3" ]; then
      echo "$name: pixel expected $1, read $2 (tolerance $3): $got"; failed=1; return
    fi
  done
}
check "layer.png[0]" 3 3 12 8 192 64 32 128 0
check "layer.png[0]" 0 0 12 8 0 0 0 0 255      # clear; its colour does not matter
# the PSD's one layer (frame 0 is the merged picture, which ImageMagick takes as blended with
# white where it is partly clear)
check "layer.psd[1]" 3 3 12 8 192 64 32 128 0
check "cutout.png[0]" 1 1 5 3 200 70 40 61 0
# the flattened picture is opaque although the composite's alpha (the selection) is 0
check "flat.bmp[0]" 0 0 12 8 48 96 160 255 0
check "flat.tif[0]" 0 0 12 8 48 96 160 255 0
check "flat.tga[0]" 0 0 12 8 48 96 160 255 0
check "flat.jpg[0]" 0 0 12 8 48 96 160 255 24
[ $failed = 0 ] && echo "all exports read back"
exit $failed
