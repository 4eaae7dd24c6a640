#!/bin/sh
# Draws the utility's pictures into images/ (ImageMagick). The PNGs are committed; run this
# again after a change here. -strip and no time chunks keep the files the same on every run.
set -eu
cd "$(dirname "$0")/images"
png() { convert "$@" -strip -define png:exclude-chunks=date,time "$out"; }

# Logo, 72 x 72: a rounded square, a fingertip dot and two arcs around it.
out=Brandel_72p.png png -size 72x72 xc:none \
  -fill '#1f5fa8' -stroke '#0f3a6e' -strokewidth 2 -draw 'roundrectangle 3,3 68,68 14,14' \
  -fill none -stroke '#cfe3ff' -strokewidth 3 -draw 'arc 18,18 54,54 200,340' \
  -stroke '#8fbaf0' -strokewidth 3 -draw 'arc 10,10 62,62 205,335' \
  -fill white -stroke none -draw 'circle 36,42 36,32'

# USB controller, 50 x 50: a plug with its cable.
out=usb_50p.png png -size 50x50 xc:none \
  -fill none -stroke '#303030' -strokewidth 2 -draw 'rectangle 15,6 35,18' \
  -fill '#303030' -stroke none -draw 'rectangle 19,10 23,13' -draw 'rectangle 27,10 31,13' \
  -fill '#9a9a9a' -stroke '#303030' -strokewidth 2 -draw 'roundrectangle 12,18 38,34 3,3' \
  -fill none -stroke '#303030' -strokewidth 3 -draw 'bezier 25,34 25,42 10,40 12,48'

# Serial controller, 50 x 50: a 9-pin D-shaped connector, 5 pins above 4.
out=rs232_50p.png png -size 50x50 xc:none \
  -fill '#c8c8c8' -stroke '#303030' -strokewidth 2 -draw 'polygon 4,14 46,14 40,36 10,36' \
  -fill '#303030' -stroke none \
  -draw 'circle 11,21 11,23' -draw 'circle 18,21 18,23' -draw 'circle 25,21 25,23' \
  -draw 'circle 32,21 32,23' -draw 'circle 39,21 39,23' \
  -draw 'circle 15,29 15,31' -draw 'circle 22,29 22,31' -draw 'circle 29,29 29,31' -draw 'circle 36,29 36,31'

# Display modes, 32 x 32: a monitor whose 26 x 18 screen at (3,4) shows the used area in blue.
# 01 whole, 02 upper right, 03 upper left, 04 lower left, 05 lower right, 06 upper half,
# 07 lower half, 08 right half, 09 left half, 10 an inner rectangle.
area() {
  case $1 in
    01) echo '3,4 28,21' ;; 02) echo '16,4 28,12' ;; 03) echo '3,4 15,12' ;; 04) echo '3,13 15,21' ;;
    05) echo '16,13 28,21' ;; 06) echo '3,4 28,12' ;; 07) echo '3,13 28,21' ;; 08) echo '16,4 28,21' ;;
    09) echo '3,4 15,21' ;; 10) echo '8,8 23,17' ;;
  esac
}
for n in 01 02 03 04 05 06 07 08 09 10; do
  out=dis$n.png png -size 32x32 xc:none \
    -fill '#202020' -draw 'rectangle 1,2 30,23' -draw 'rectangle 13,24 18,27' -draw 'rectangle 8,28 23,29' \
    -fill '#b4b4b4' -draw 'rectangle 3,4 28,21' \
    -fill '#1e64dc' -draw "rectangle $(area $n)"
done
