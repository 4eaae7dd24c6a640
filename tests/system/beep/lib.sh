# Shared steps of the beep and rotation tests (sourced; runs in the test guest as root).
set -uo pipefail
. "$TOVINIX_SRC/tests/system/guest/lib.sh"

B=${TOVINIX_BUILD:?}
R=${TOVINIX_RESULTS:?}
HERE=$B/tests/system/beep
PROBE=$HERE/beep-probe

# The console speaker's tones reach every input device that takes them: start one listener.
start_listener() {
    "$HERE/tone-listen" "Tone Listener" >"$R/tones.out" 2>&1 &
    LISTENER=$!
    wait_line "$R/tones.out" '^ready$' >/dev/null || fail "no tone listener"
}

# Runs the command with /dev/console on the guest's first VT (the kernel's console is the
# serial line, which has no speaker).
on_vt_console() {
    unshare --mount sh -c 'mount --bind /dev/tty0 /dev/console && exec "$@"' on_vt_console "$@"
}

# tones_since N: the listener's lines after its first N.
tones_since() { tail -n +"$(($1 + 2))" "$R/tones.out"; }
tone_count() { local n; n=$(grep -c '^tone ' "$R/tones.out" 2>/dev/null); echo "${n:-0}"; }
wait_tones() {  # COUNT: until the listener has seen COUNT tones in all
    local end=$((SECONDS + 20))
    while [ "$(tone_count)" -lt "$1" ]; do
        [ $SECONDS -lt $end ] || fail "expected $1 tones: $(cat "$R/tones.out")"
        sleep 0.05
    done
}

# The loopback card's capture side, 6 s into the guest's memory; -v reports the set-up once
# the capture runs.
start_capture() {
    arecord -v -D hw:0,1 -f S16_LE -c 2 -r 44100 --period-size=256 --buffer-size=8192 -t raw -d 6 \
        /tmp/capture.raw 2>"$R/arecord.err" &
    RECORDER=$!
    wait_line "$R/arecord.err" 'Hardware PCM card 0' >/dev/null || fail "arecord did not start"
}
# check_capture TEXT: the player's messages (TEXT) tell of one whole beep, and the capture
# holds it.
check_capture() {
    grep -q "Start to play ALSA Beep" <<<"$1" && grep -q "Send ALSA Beep done" <<<"$1" ||
        fail "no whole beep: $1"
    grep -q "Error" <<<"$1" && fail "the card refused the beep: $1"
    local underruns
    underruns=$(grep -c "SND underrun" <<<"$1")
    [ "$underruns" -eq "$(grep -c "Buffer Underrun" <<<"$1")" ] || fail "underrun texts differ: $1"
    wait "$RECORDER" || fail "arecord failed: $(cat "$R/arecord.err")"
    python3 "$TOVINIX_SRC/tests/system/beep/check_capture.py" /tmp/capture.raw "$underruns" ||
        fail "wrong capture; the player said: $1"
}
