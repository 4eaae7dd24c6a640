# The console tone as the guest's VT delivers it to an input device that takes tones: its
# frequency from the speaker's divisor, its end from the interval timer, no tone for unusable
# settings, and the terminal bell where the console has no speaker.
. "$(dirname "$0")/lib.sh"

start_listener

# FREQ LENGTH_MS: HZ the VT reports for the divisor, least and most milliseconds until silence.
check_tone() {
    local freq=$1 length=$2 hz=$3 least=$4 most=$5 before out on off
    before=$(tone_count)
    out=$(on_vt_console "$PROBE" console "$freq" "$length") || fail "probe failed: $out"
    grep -q "Beep finish" <<<"$out" || fail "$freq Hz: no 'Beep finish': $out"
    grep -qxF "console handle closed" <<<"$out" || fail "$freq Hz: handle left open: $out"
    grep -q "Set Timer failed" <<<"$out" && fail "$freq Hz/$length ms: the timer refused: $out"
    wait_tones $((before + 2))
    on=$(sed -n "$((before + 2))p" "$R/tones.out")
    off=$(sed -n "$((before + 3))p" "$R/tones.out")
    [ "${on% at *}" = "tone $hz" ] || fail "$freq Hz: expected tone $hz, got '$on'"
    [ "${off% at *}" = "tone 0" ] || fail "$freq Hz: expected silence, got '$off'"
    local start=${on##* at } end=${off##* at }
    local took=$((end - start))
    [ "$took" -ge "$least" ] && [ "$took" -lt "$most" ] ||
        fail "$freq Hz/$length ms: the tone lasted $took ms, expected $least..$most"
}

# 1193180 / 1000 = 1193, which the VT turns back into 1000 Hz; 3000 Hz gives 397, i.e. 3005 Hz.
check_tone 1000 200 1000 195 1000
check_tone 3000 50 3005 45 1000
# A second or more goes into the timer's seconds; more than 5 s is cut to 5 s.
check_tone 440 1500 440 1495 3000
check_tone 1000 7000 1000 4995 6900

# Unusable settings give no tone at all.
for settings in "0 200" "-5 200" "1000 0" "1000 -1"; do
    before=$(tone_count)
    # shellcheck disable=SC2086
    out=$(on_vt_console "$PROBE" console $settings)
    grep -q "No console tone for BeepFreq ${settings% *}, BeepLength ${settings#* }" <<<"$out" ||
        fail "settings $settings: $out"
    grep -qxF "console handle closed" <<<"$out" || fail "settings $settings: handle open: $out"
    # A usable tone afterwards (2000 Hz: divisor 596, 2001 Hz) is the next thing heard.
    on_vt_console "$PROBE" console 2000 20 >/dev/null
    wait_tones $((before + 2))
    first=$(sed -n "$((before + 2))p" "$R/tones.out")
    [ "${first% at *}" = "tone 2001" ] || fail "settings $settings sounded: '$first'"
done

# The kernel's console is the serial line: no speaker, so the bell goes to standard output.
out=$("$PROBE" console 1000 200)
grep -q "Beep through /a " <<<"$out" || fail "no bell fallback: $out"
grep -q $'\a' <<<"$out" || fail "no bell character: $out"
grep -qxF "console handle closed" <<<"$out" || fail "bell fallback left the handle open: $out"

kill "$LISTENER"
echo "PASS console"
