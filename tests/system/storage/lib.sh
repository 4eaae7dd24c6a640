# Shared steps of the settings-file and parameter-file tests: the device tests' steps, the
# expected file texts, and a daemon that starts without a settings file.
. "$(dirname "$0")/../device/lib.sh"

INI=/etc/TovinixL.ini

# Nothing of an earlier daemon's files.
clean_etc() { rm -f $INI /etc/TovinixL.tmp /etc/Tovinix*.param /etc/Tovinix*.param.tmp; }

# The daemon with these options instead of a settings file's general section.
start_daemon_with() {
    "$B/daemon/Tovinix" "$@" >"$DAEMON_LOG" 2>&1 &
    DAEMON_PID=$!
    wait_log "Loop in endless scan"
}

# The general section of a file the daemon made: DEVICENUMS BAUDRATE.
made_general() {
    printf '[TovinixL.ini]\nDebugEnableBits\t\t1ffff\nShowDebugPosition\t1\nDeviceNums\t\t%d\nBaudRate\t\t%d\n' "$1" "$2"
    printf '[String]\nSerialPath\t\tdefault\n\n'
}

# A block with the default settings: NUMBER [ADDRESS] (none: the line without a value).
default_block() {
    printf '\n[Device_No.%d]\n' "$1"
    if [ -n "${2:-}" ]; then printf 'Physical_Address\t\t%s\n' "$2"; else printf 'Physical_Address\n'; fi
    printf 'SupportPoints\t\t\t5\nDirection\t\t\t0\nOrientation\t\t\t0\nEdgeCompensate\t\t\t0\n'
    printf '\tEdgeLeft\t\t\t100\n\tEdgeRight\t\t\t100\n\tEdgeTop\t\t\t\t100\n\tEdgeBottom\t\t\t100\n'
    printf 'HoldFilterEnable\t\t1\n\tHoldRange\t\t\t10\nSplitRectMode\t\t\t0\n\tCustomRectLeft\t\t\t0\n'
    printf '\tCustomRectRight\t\t\t2047\n\tCustomRectTop\t\t\t0\n\tCustomRectBottom\t\t2047\nReportMode\t\t\t4\n'
    printf 'DetectRotation\t\t\t0\nRightClickEnable\t\t1\n\tRightClickDuration\t\t1500\n\tRightClickRange\t\t\t10\n'
    printf 'BeepState\t\t\t0\n\tBeepDevice\t\t\t0\n\tBeepFreq\t\t\t1000\n\tBeepLen\t\t\t\t200\n[EndOfDevice]\n'
}

# expect_file PATH EXPECTED_FILE: the same bytes, else both shown.
expect_file() {
    cmp -s "$2" "$1" && return 0
    echo "---- expected ----"; od -c "$2" | tail -n 12
    echo "---- $1 ----"; od -c "$1" 2>/dev/null | tail -n 12
    fail "$1 is not as expected"
}
