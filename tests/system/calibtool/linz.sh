# The 9-point and the 25-point linearization through Pivane with the real daemon and a
# simulated controller touched at the grid points: the result line, the image read back
# through the daemon and the rewritten parameter file after each.
. "$(dirname "$0")/lib.sh"

# grid_touch K DX DY: grid point K (row K / 5 from the bottom, column K % 5), off by DX, DY.
grid_touch() { touch_target $((GRID[$1 % 5] + $2)) $((GRID[$1 / 5] + $3)); }

# linz_image CORNERS(8) DELTA-WORDS(25): the image a linearization leaves: default corners in
# words 0-7, the deltas, the measured corners in 33-40 and bit 0 of word 58.
linz_image() {
    local words=($DEFAULT_CORNERS "${@:9}" "${@:1:8}")
    while [ ${#words[@]} -lt 58 ]; do words+=(0); done
    words+=(1)
    image_of "${words[@]}"
}

start_all
# Nine points of a grid moved 10 to the right: no delta, the moved corners.
pivane_start Linz9
for k in 0 2 4 10 12 14 20 22 24; do grid_touch $k 10 0; done
expect_result "Calibration is ok."
# shellcheck disable=SC2046
expect_image "$(linz_image 112 102 1955 102 112 1945 1955 1945 $(printf '0 %.0s' $(seq 25)))"

# Twenty-five points, the middle one 30 to the right and 20 down: its delta alone, x in the
# low byte and y in the high byte of word 8 + 12.
pivane_start linz
for k in $(seq 0 24); do
    if [ "$k" = 12 ]; then grid_touch $k 30 -20; else grid_touch $k 0 0; fi
done
expect_result "Calibration is ok."
deltas=()
for k in $(seq 0 24); do deltas+=(0); done
deltas[12]=$(((-20 & 0xFF) << 8 | 30))
# shellcheck disable=SC2086
expect_image "$(linz_image $DEFAULT_CORNERS "${deltas[@]}")"
expect_branch_zero
echo "PASS calibtool linearization"
