# Pivane killed outright (SIGKILL) in the middle of a 4-point run: nothing of the tool can set
# the daemon back, so the daemon does once nobody is attached to the rings. Within 3 s of the
# kill, without replugging, touches reach the virtual device where they reached it before the
# run, and the controller got back the report format and filter the run had switched.
#   kill.sh TYPE MODEL: the controller's names (they give the tool its family code); a family
#   above 1 has its format switched for the run, family 6 its filter as well.
. "$(dirname "$0")/lib.sh"

TYPE=$1
MODEL=$2
SPOT_A=(500 600)
SPOT_B=(1500 1400)

start_all "$TYPE" "$MODEL"
# The daemon takes its calibration from the image (for a controller whose own it applies):
# calibrated points are flipped, the raw ones a run lets through are not.
printf 'attach\nrequest 03020043 0302003b\n' | ring sync

EVENTS=$R/multi.out
evread --wait 10000 --count 100000 --timeout 120000 "$MULTI" >"$EVENTS" &
WATCH_PID=$!
wait_line "$EVENTS" '^ready$' 15 >/dev/null || fail "no event reader on '$MULTI'"

# touch_at X Y: one sample down and its lift-off.
touch_at() {
    touch 0 1 "$1" "$2"
    touch 0 0 "$1" "$2"
}
# The value of the last AXIS line of the event stream up to line TO.
last_value() { head -n "$2" "$EVENTS" | awk -v axis="$1" '$2 == axis { v = $3 } END { print v }'; }

# Where A and B land on the desktop before any run.
touch_at "${SPOT_A[@]}"
wait_line "$EVENTS" '^EV_ABS ABS_MT_POSITION_Y ' >/dev/null || fail "no touch before the run"
touch_at "${SPOT_B[@]}"
until [ "$(grep -c '^EV_ABS ABS_MT_POSITION_Y ' "$EVENTS")" -ge 2 ]; do sleep 0.05; done
ax=$(grep -m1 '^EV_ABS ABS_MT_POSITION_X ' "$EVENTS" | awk '{print $3}')
ay=$(grep -m1 '^EV_ABS ABS_MT_POSITION_Y ' "$EVENTS" | awk '{print $3}')
[ -n "$ax" ] && [ -n "$ay" ] || fail "no position of A: $(cat "$EVENTS")"

pivane_start Cal
case "$MODEL" in
    WSQ3650) wait_sim 1 "output 0303360e01" 1 ;;
    M1) ;;
    *) wait_sim 1 "output 03023400" 1 ;;
esac
kill -KILL "$PIVANE_PID"
killed=$(date +%s%N)
pivane_end

# From 3 s after the kill on, a touch lands where it landed before the run: B, then A (so that
# A's position differs from the one before it and the kernel reports it). Uncalibrated, as the
# raw points of branch value 1 go on, A's y would differ.
lifts() { grep -c '^EV_ABS ABS_MT_TRACKING_ID -1$' "$EVENTS"; }
left=$((3000 - ($(date +%s%N) - killed) / 1000000))
[ "$left" -gt 0 ] && sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
ended=$(lifts)
touch_at "${SPOT_B[@]}"
touch_at "${SPOT_A[@]}"
limit=$((SECONDS + 15))
until [ "$(lifts)" -ge $((ended + 2)) ]; do
    [ $SECONDS -lt $limit ] || fail "touches no longer reach the virtual device: $(tail -n 40 "$EVENTS")"
    sleep 0.02
done
kill -TERM "$WATCH_PID" 2>/dev/null
wait "$WATCH_PID"
last=$(wc -l <"$EVENTS")
expect_eq "x of A 3 s after the kill" "$ax" "$(last_value ABS_MT_POSITION_X "$last")"
expect_eq "y of A 3 s after the kill" "$ay" "$(last_value ABS_MT_POSITION_Y "$last")"

# By then the controller had its normal format (and filter) back without a front end.
expect_set_back() { [ "$(sim_logged 1 "output $1")" -ge 1 ] || fail "the controller did not get $1: $(grep output "$R/sim1.log")"; }
case "$MODEL" in
    WSQ3650) expect_set_back 0303360e00; expect_set_back 03023401 ;;
    M1) [ "$(sim_logged 1 'output 0302340')" = 0 ] || fail "a format command for a family 0 controller" ;;
    *) expect_set_back 03023401 ;;
esac
wait_log "No front end attached" 1 10
echo "PASS calibtool killed ($TYPE $MODEL)"
