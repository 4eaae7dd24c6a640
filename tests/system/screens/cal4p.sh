# A 4-point run end to end: the real daemon, a simulated USB controller whose panel is skewed
# (its raw corners far from 102/1945) and an X server in the guest. The run is fed the raw
# touches at the four targets; afterwards touches at those raw points leave the virtual device
# at the targets' screen positions, and the daemon's image, the controller's own EEPROM and the
# parameter file hold the new corners.
. "$(dirname "$0")/lib.sh"

# Raw LL, LR, UR, UL as the skewed panel reports the targets (in the order they are shown).
RAW=(420 360 1690 240 1810 1660 290 1760)
# Where they must come out: the targets' screen positions, y from the top.
SCREEN=(102 1945 1945 1945 1945 102 102 102)
CENTRE=(1050 1010)

start_all
# Family 1: the controller's own EEPROM is written, and no report format is switched.
cal4p_run 1 ok "${RAW[@]}"

# Words 0-7: LL, LR, UL, UR; 33-40 keep the controller's own corners.
# shellcheck disable=SC2086
image=$(image_of "${RAW[0]}" "${RAW[1]}" "${RAW[2]}" "${RAW[3]}" "${RAW[6]}" "${RAW[7]}" "${RAW[4]}" "${RAW[5]}" \
    $(printf '0 %.0s' $(seq 25)) $DEFAULT_CORNERS)
expect_image "$image"

# The controller's own EEPROM, word by word through the daemon (a controller command).
{
    echo attach
    for w in 0 1 2 3 4 5 6 7 63; do
        echo "send 030243$(printf %02x $w)"
        echo "until 030443$(printf %02x $w)${image:$((w * 4)):4}"
    done
} | ring ceeprom

# touch_out X Y: a touch at raw X, Y, lifted once the multi-touch device has reported it;
# TOUCH_XY is where it reported it ("X Y"). The position is read from the frame that starts the
# touch's tracking id, so a late move nudge or lift-off of the touch before cannot stand in for it.
touch_out() {
    local out=$R/touch$((++TOUCHES)).out limit=$((SECONDS + 30))
    read_events "$MULTI" 1000000 "$out"
    touch 0 1 "$1" "$2"
    local frame='$2 == "ABS_MT_TRACKING_ID" && $3 != "-1" { on = 1 }
        on && $2 == "ABS_MT_POSITION_X" { x = $3 } on && $2 == "ABS_MT_POSITION_Y" { y = $3 }
        on && $1 == "SYN_REPORT" { print x, y; found = 1; exit } END { exit !found }'
    until awk "$frame" "$out" >/dev/null; do
        [ $SECONDS -lt $limit ] || fail "no touch at $1 $2 on the virtual device: $(cat "$out")"
        sleep 0.05
    done
    touch 0 0 "$1" "$2"
    kill "$READER_PID" 2>/dev/null
    wait "$READER_PID" 2>/dev/null
    TOUCH_XY=$(awk "$frame" "$out")
}
TOUCHES=0
touch_out "${CENTRE[@]}"
for i in 0 2 4 6; do
    touch_out "${RAW[$i]}" "${RAW[$((i + 1))]}"
    read -r x y <<<"$TOUCH_XY"
    echo "raw ${RAW[$i]},${RAW[$((i + 1))]} -> $x,$y"
    dx=$((x - SCREEN[i])) dy=$((y - SCREEN[i + 1]))
    [ ${dx#-} -le 3 ] && [ ${dy#-} -le 3 ] ||
        fail "raw ${RAW[$i]},${RAW[$((i + 1))]} came out at $x,$y, not at ${SCREEN[$i]},${SCREEN[$((i + 1))]}"
    touch_out "${CENTRE[@]}"
done
kill -0 "$DAEMON_PID" 2>/dev/null || fail "the daemon ended"
echo "PASS screens 4-point end to end"
