# Serial touch frames reach the multi-touch device through the pipeline: 5-byte frames at 9600
# baud as contact 0; 6-byte frames at 57600 with the contact id, also after frames with a zero
# and a too long length byte.
. "$(dirname "$0")/lib.sh"

# Slots that got a contact (tracking id >= 0) and a release, from the event reader's output.
touched_slots() {
    awk '$1 == "EV_ABS" && $2 == "ABS_MT_SLOT" { slot = $3 }
         $1 == "EV_ABS" && $2 == "ABS_MT_TRACKING_ID" { print (slot == "" ? 0 : slot), ($3 >= 0 ? "down" : "up") }' \
        "$1" | sort -u | tr '\n' ' '
}

touch_case() {  # RATE ID EXPECTED [HOSTILE...]
    local rate=$1 id=$2 expected=$3 frame
    shift 3
    write_serial_ini 1 "$rate"
    serial_start firmware "$rate"
    start_daemon
    wait_log "Found a RS232 device at port [$PORT]"
    wait_input_count "$MULTI" 1
    wait_log "Entering DevRxLoop"
    evread --wait 10000 --timeout 6000 "$MULTI" >"$R/events.$rate" &
    local reader=$!
    wait_line "$R/events.$rate" '^ready$' 10 >/dev/null || fail "the event reader found no '$MULTI'"
    for frame in "$@"; do serial "send $frame"; done
    serial "touch 1 1000 1200 $id"
    serial "touch 0 1000 1200 $id"
    wait "$reader"
    expect_eq "touch at $rate" "$expected" "$(touched_slots "$R/events.$rate")"
    grep -q "^EV_ABS ABS_MT_POSITION_X " "$R/events.$rate" || fail "no position at $rate: $(cat "$R/events.$rate")"
    kill -0 "$DAEMON_PID" || fail "the daemon ended"
    stop_daemon
    echo quit >&9
    exec 9>&-
    wait "$SERIAL_PID"
}

touch_case 9600 0 "0 down 0 up "
touch_case 57600 2 "2 down 2 up " 0a00 "0afe$(printf '55%.0s' $(seq 62))"
echo "PASS serial touch"
