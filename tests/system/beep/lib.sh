# Shared steps of the beep and rotation tests (sourced; runs in the test guest as root).
set -uo pipefail
. "$TOVINIX_SRC/tests/system/guest/lib.sh"

B=${TOVINIX_BUILD:?}
R=${TOVINIX_RESULTS:?}
HERE=$B/tests/system/beep
PROBE=$HERE/beep-probe

# A program starting in an emulated guest on a loaded machine (a sanitizer build, an X server
# compiling its keymap) may take many times as long as alone: a wait for its start fails at
# once when the program has ended, and otherwise only near the job's own time limit.
START_WAIT=100
# while_alive PID SECONDS WHAT LOG COMMAND...: until COMMAND succeeds; fails, showing LOG, when
# the program PID (WHAT) ends first or SECONDS pass.
while_alive() {
    local pid=$1 seconds=$2 what=$3 log=$4
    local end=$((SECONDS + seconds))
    shift 4
    until "$@" 2>/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null; then
            "$@" 2>/dev/null && return 0  # it got there as it ended
            fail "$what ended: $(cat "$log" 2>/dev/null)"
        fi
        [ $SECONDS -lt $end ] || fail "$what: not within ${seconds}s: $(cat "$log" 2>/dev/null)"
        sleep 0.05
    done
}
# wait_start FILE REGEX PID WHAT [LOG]: until a line of FILE matches the extended REGEX; a
# failure shows LOG (default FILE).
wait_start() { while_alive "$3" "$START_WAIT" "$4" "${5:-$1}" grep -Eq -- "$2" "$1"; }

# The console speaker's tones reach every input device that takes them: start one listener.
start_listener() {
    "$HERE/tone-listen" "Tone Listener" >"$R/tones.out" 2>&1 &
    LISTENER=$!
    wait_start "$R/tones.out" '^ready$' "$LISTENER" "the tone listener"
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

# The card the daemon plays to ("plughw:0,0") gets a tap: ALSA's file plugin in front of it
# writes every frame the card takes from the player to a file, so that what the player wrote
# is judged exactly; the loopback's capture side shows that the card played it.
TAP=/tmp/beep-tap.raw
tap_card() {
    cat >/etc/asound.conf <<EOF
pcm.!plughw {
    @args [ CARD DEV SUBDEV ]
    @args.CARD { type string }
    @args.DEV { type integer }
    @args.SUBDEV { type integer default -1 }
    type file
    file "$TAP"
    format raw
    slave.pcm {
        type plug
        slave.pcm { type hw card \$CARD device \$DEV subdevice \$SUBDEV }
    }
}
EOF
}

# The loopback card's capture side, until check_capture stops it, into the guest's memory; its
# buffer holds 2 s, so that a capture held up on a loaded machine loses nothing. The capture
# runs once its file grows: a beep from then on is recorded from its first frame.
CAPTURE=/tmp/capture.raw
CAPTURE_BUFFER_FRAMES=88200
start_capture() {
    tap_card
    arecord -v -D hw:0,1 -f S16_LE -c 2 -r 44100 --period-size=256 --buffer-size=$CAPTURE_BUFFER_FRAMES -t raw \
        "$CAPTURE" 2>"$R/arecord.err" &
    RECORDER=$!
    wait_start "$R/arecord.err" 'Hardware PCM card 0' "$RECORDER" arecord
    while_alive "$RECORDER" "$START_WAIT" "arecord (its capture running)" "$R/arecord.err" test -s "$CAPTURE"
}
capture_holds() { [ "$(stat -c %s "$CAPTURE")" -ge "$1" ]; }  # BYTES
# Once the player is done, the card has played what it will of the beep into the capture's
# buffer: when the file has grown by a whole buffer more, the file holds all of it.
stop_capture() {
    while_alive "$RECORDER" 60 "arecord (its capture growing)" "$R/arecord.err" \
        capture_holds $(($(stat -c %s "$CAPTURE") + CAPTURE_BUFFER_FRAMES * 4))
    kill -INT "$RECORDER"
    wait "$RECORDER"
    grep -q "overrun" "$R/arecord.err" && fail "the capture lost frames: $(cat "$R/arecord.err")"
}
# check_capture TEXT: the player's messages (TEXT) tell of one whole beep, the tap holds it
# exactly and the capture holds it as played.
check_capture() {
    grep -q "Start to play ALSA Beep" <<<"$1" && grep -q "Send ALSA Beep done" <<<"$1" ||
        fail "no whole beep: $1"
    grep -q "Error" <<<"$1" && fail "the card refused the beep: $1"
    [ "$(grep -c "SND underrun" <<<"$1")" -eq "$(grep -c "Buffer Underrun" <<<"$1")" ] ||
        fail "underrun texts differ: $1"
    stop_capture
    python3 "$TOVINIX_SRC/tests/system/beep/check_capture.py" "$TAP" "$CAPTURE" ||
        fail "wrong beep; the player said: $1"
}
