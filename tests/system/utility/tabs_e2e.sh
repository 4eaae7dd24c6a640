# The settings utility's tabs through the real daemon and a simulated USB controller: the
# utility changes the hold range, the beep and the display area and applies them; the settings
# file block and the parameter file hold them, and the next touch follows the display area.
. "$(dirname "$0")/../pipeline/lib.sh"

write_settings "ReportMode 1" "HoldFilterEnable 1" "HoldRange 10" "RightClickEnable 0"
start_controller
wait_log "ReportMode[1]"

OUT=$R/tabs_e2e.out
# The sanitizer builds: the toolkit's own leaks and races are not ours.
supp=$TOVINIX_SRC/tests/unit/utility
env QT_QPA_PLATFORM=offscreen DISPLAY= LSAN_OPTIONS=suppressions=$supp/lsan.supp \
    TSAN_OPTIONS=suppressions=$supp/tsan.supp "$B/tests/system/utility/tabs_e2e" >"$OUT" 2>&1
status=$?
cat "$OUT"
[ $status -eq 0 ] || fail "the utility run ended with status $status"

# The controller's settings-file block.
block=$(sed -n '/^\[Device_No.0\]/,/^\[EndOfDevice\]/p' /etc/TovinixL.ini)
for want in 'HoldFilterEnable[[:space:]]+1' 'HoldRange[[:space:]]+15' 'SplitRectMode[[:space:]]+7' \
            'BeepState[[:space:]]+1' 'BeepDevice[[:space:]]+1'; do
    grep -Eq "^[[:space:]]*$want\$" <<<"$block" || { echo "$block"; fail "no '$want' in the settings file block"; }
done

# The parameter file holds the hold record (on, 15) and the display area (Right Screen, whole
# rectangle) as the records' bytes.
PARAM=$(ls /etc/Tovinix*.param 2>/dev/null | head -n 1)
[ -n "$PARAM" ] || fail "no parameter file"
hex=$(od -An -v -tx1 "$PARAM" | tr -d ' \n')
grep -q "010000000f000000" <<<"$hex" || fail "no hold record in $PARAM"
grep -q "0700000000000000ff07000000000000ff070000" <<<"$hex" || fail "no display area in $PARAM"

# A touch at the panel's left edge lands in the screen's middle.
read_events "$SINGLE" 4 "$R/single.out"
touch 0 1 0 1000
touch 0 0 0 1000
wait "$READER_PID" || fail "the event reader ended with status $?"
x=$(sed -n '/^ready$/,$p' "$R/single.out" | awk '$1 == "EV_ABS" && $2 == "ABS_X" { print $3; exit }')
[ -n "$x" ] || { cat "$R/single.out"; fail "no ABS_X"; }
[ "$x" -ge 1020 ] && [ "$x" -le 1027 ] || { cat "$R/single.out"; fail "x $x is not the screen's middle"; }
echo "PASS utility tabs end to end (x $x)"
