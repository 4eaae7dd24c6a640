# The 4-point calibration through Pivane with the real daemon and a simulated controller
# touched at the four targets: the result line, the image read back through the daemon and the
# rewritten parameter file. Then a Pivane ended by SIGTERM in the middle of a run leaves the
# branch value 0, so the virtual device gets the next touches.
. "$(dirname "$0")/lib.sh"

start_all
# LL, LR, UR, UL in the order the screen shows its targets, each touched a little off.
touched=(150 1900 1900 1910 1890 140 160 130)
pivane_start Cal
for i in 0 2 4 6; do touch_target "${touched[$i]}" "${touched[$((i + 1))]}"; done
expect_result "Calibration is ok."
# Words 0-7 hold LL, LR, UL, UR; the linearization words stay as the controller had them.
# shellcheck disable=SC2086
expect_image "$(image_of 150 1900 1900 1910 160 130 1890 140 $(printf '0 %.0s' $(seq 25)) $DEFAULT_CORNERS)"
expect_branch_zero

pivane_start Cal
kill -TERM "$PIVANE_PID"
pivane_end
expect_eq "exit status of a Pivane ended by SIGTERM" 143 "$PIVANE_STATUS"
grep -q "Calibration is" "$PIVANE_OUT" && fail "a result line after SIGTERM: $(cat "$PIVANE_OUT")"
expect_branch_zero
read_events "$MULTI" 9 "$R/touch.out"
touch 0 1 1000 1000
wait "$READER_PID" || fail "the virtual device got no touch after the ended run"
touch 0 0 1000 1000
echo "PASS calibtool 4-point"
