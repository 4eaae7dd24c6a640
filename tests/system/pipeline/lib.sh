# Shared steps of the pipeline tests: a USB controller with touch report 4, the daemon, and the
# virtual devices' streams as the event reader gets them.
. "$(dirname "${BASH_SOURCE[0]}")/../guest/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../device/lib.sh"

SINGLE="VexiloTouch Virtual Device for Single"
MULTI="VexiloTouch Virtual Device for Multi"
# Report 3 in and out as the device tests have it, and a 63-byte vendor input report 4.
RDESC=0600ff0901a10185037508953f150026ff00090181020901910285047508953f09018102c0

# write_settings "Key value"...: one controller, its block with these settings.
write_settings() {
    write_ini 1
    local block="[Device_No.0]"$'\n'"Physical_Address"$'\n'
    for line in "$@"; do block+="$line"$'\n'; done
    block+="[EndOfDevice]"
    sed -i "/^\[EndOfFile\]$/d" /etc/TovinixL.ini
    printf '\n%s\n[EndOfFile]\n' "$block" >>/etc/TovinixL.ini
}

# touch ID STATE X Y: one 64-byte report 4 for the contact.
touch_report() {
    local id=$1 state=$2 x=$3 y=$4
    printf '04%02x%02x%02x%02x%02x' $(((id << 2) | state)) $((x & 255)) $((x >> 8)) $((y & 255)) $((y >> 8))
    printf '%0116d\n' 0
}
touch() { sim 1 "input $(touch_report "$@")"; }

# Plugs controller 1 in and waits until its device thread reads touches.
start_controller() {
    sim_start 1
    start_daemon
    sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
    wait_log "Add device [$SIM_NODE]" 1 30
    wait_log "Entering DevRxLoop" 1 60
}

# read_events NAME COUNT OUT: the event reader in the background, ready to read.
read_events() {
    evread --wait 10000 --count "$2" --timeout 30000 "$1" >"$3" &
    READER_PID=$!
    wait_line "$3" '^ready$' 15 >/dev/null || fail "no event reader on '$1'"
}

# The events after "ready" must be exactly EXPECTED.
expect_events() {  # OUT EXPECTED
    wait "$READER_PID" || fail "the event reader ended with status $?"
    sed -n '/^ready$/,$p' "$1" | sed 1d >"$1.stream"
    expect_lines "$1.stream" "$2" || fail "stream of $1"
}

# The touch-mode stream of the two-contact sequence of usb.sh and serial.sh (touch at x 500,
# move to 525, second contact at 1500, both move, both lift) with the y that contact 0 and
# contact 1 reach the device with; the kernel drops values that repeat.
two_contact_stream() {
    echo "EV_ABS ABS_MT_TRACKING_ID 0
EV_ABS ABS_MT_POSITION_X 500
EV_ABS ABS_MT_POSITION_Y $1
EV_ABS ABS_MT_PRESSURE 1
EV_ABS ABS_X 500
EV_ABS ABS_Y $1
EV_KEY BTN_TOUCH 1
EV_ABS ABS_PRESSURE 1
SYN_REPORT
EV_ABS ABS_MT_POSITION_X 525
EV_ABS ABS_X 525
SYN_REPORT
EV_ABS ABS_MT_SLOT 1
EV_ABS ABS_MT_TRACKING_ID 1
EV_ABS ABS_MT_POSITION_X 1500
EV_ABS ABS_MT_POSITION_Y $2
EV_ABS ABS_MT_PRESSURE 1
SYN_REPORT
EV_ABS ABS_MT_SLOT 0
EV_ABS ABS_MT_POSITION_X 550
EV_ABS ABS_X 550
SYN_REPORT
EV_ABS ABS_MT_TRACKING_ID -1
EV_ABS ABS_MT_PRESSURE 0
EV_KEY BTN_TOUCH 0
EV_ABS ABS_PRESSURE 0
EV_ABS ABS_MT_SLOT 1
EV_ABS ABS_MT_POSITION_X 1512
SYN_REPORT
EV_ABS ABS_MT_TRACKING_ID -1
EV_ABS ABS_MT_PRESSURE 0
SYN_REPORT
end count"
}
