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
tone_count() { grep -c '^tone ' "$R/tones.out"; }
wait_tones() {  # COUNT: until the listener has seen COUNT tones in all
    local end=$((SECONDS + 20))
    while [ "$(tone_count)" -lt "$1" ]; do
        [ $SECONDS -lt $end ] || fail "expected $1 tones: $(cat "$R/tones.out")"
        sleep 0.05
    done
}
