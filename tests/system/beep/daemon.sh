# Shared steps of the tests that run the daemon with a simulated controller (sourced after
# lib.sh): the pipeline tests' controller, touches and event reader.
. "$TOVINIX_SRC/tests/system/pipeline/lib.sh"

# start_controller_with "Key value"...: the daemon (with /dev/console on the guest's VT, so
# that its console tones reach input devices; with NO_SOUND_CARD=1 it sees no sound card) and
# controller 1 with these settings.
start_controller_with() {
    write_settings "$@"
    sim_start 1
    local hide=true
    [ "${NO_SOUND_CARD:-0}" = 1 ] && hide="mount -t tmpfs none /dev/snd"
    unshare --mount sh -c "mount --bind /dev/tty0 /dev/console && $hide && exec \"\$0\" -p 1" \
        "$B/daemon/Tovinix" >"$DAEMON_LOG" 2>&1 &
    DAEMON_PID=$!
    wait_log "Loop in endless scan" 1 "$START_WAIT"
    sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
    wait_log "Entering DevRxLoop" 1 "$START_WAIT"
}

# tap X Y: contact 0 touches and lifts; prints the multi-touch positions the device got
# ("X Y"; a value equal to the last one is dropped by the kernel and printed as "-").
tap() {
    local out=$R/tap.$RANDOM
    evread --wait 10000 --count 1000 --timeout 30000 "$MULTI" >"$out" &
    local reader=$!
    wait_start "$out" '^ready$' "$reader" "the event reader"
    touch 0 1 "$1" "$2"
    touch 0 0 "$1" "$2"
    wait_line "$out" '^EV_KEY BTN_TOUCH 0$' 15 >/dev/null || fail "tap $1 $2 never lifted"
    kill "$reader" 2>/dev/null
    wait "$reader" 2>/dev/null
    local x y
    x=$(awk '$1 == "EV_ABS" && $2 == "ABS_MT_POSITION_X" { print $3; exit }' "$out")
    y=$(awk '$1 == "EV_ABS" && $2 == "ABS_MT_POSITION_Y" { print $3; exit }' "$out")
    echo "${x:--} ${y:--}"
}
