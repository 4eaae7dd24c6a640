# The draw test through Pivane with the real daemon and a simulated controller: it starts at
# once for the word Draw, takes a touch, ends on Esc without a result line, and the daemon's
# branch value is 0 again.
. "$(dirname "$0")/lib.sh"

start_all
pivane_start Draw
touch_at 1000 1000 10
xdotool key Escape || fail "xdotool could not send Esc"
pivane_end
expect_eq "exit status" 0 "$PIVANE_STATUS"
grep -q "Calibration is" "$PIVANE_OUT" && fail "the draw test printed a result: $(cat "$PIVANE_OUT")"
grep -qF "<CDrawTest> DoCalibration" "$PIVANE_OUT" || fail "not the draw test: $(cat "$PIVANE_OUT")"
expect_branch_zero
echo "PASS calibtool draw test"
