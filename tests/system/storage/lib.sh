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

# ring NAME: runs the ring-client script on standard input (its log in $R/NAME.log) and fails
# the test when one of its commands failed.
ring() {
    ring-client --log "$R/$1.log" - 2>"$R/$1.err" || {
        cat "$R/$1.err"
        tail -n 20 "$R/$1.log"
        fail "ring client script '$1' failed"
    }
}

# Little-endian hex of 16-bit words.
words_hex() { local w; for w in "$@"; do printf '%02x%02x' $((w & 255)) $((w >> 8 & 255)); done; }

# Bytes of a file: unsigned decimal, one a line (FILE OFFSET COUNT).
file_bytes() { od -An -v -tu1 -j "$2" -N "$3" "$1" | tr -s ' ' '\n' | grep .; }
file_hex() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }
file_number() { od -An -v -tu"$4" -j "$2" -N "$3" "$1" | tr -d ' '; }  # FILE OFFSET COUNT WIDTH

# One controller that answers the daemon's commands, with an EEPROM image that holds no
# calibration (uses the protocol tests' helpers): SIM N PHYS [TYPE MODEL] (names T1, M1 unless
# given).
DEFAULT_CORNERS="102 102 1945 102 102 1945 1945 1945"
plug_answering() {
    local corners=$DEFAULT_CORNERS own
    # shellcheck disable=SC2086
    own=$(words_hex $corners $(printf '0 %.0s' $(seq 25)) $corners $(printf '0 %.0s' $(seq 22)))
    sim_start "$1"
    sim "$1" "feature 5 050000"
    sim "$1" "controller type=${3:-T1} model=${4:-M1} version=V1 eeprom=$own"
    sim_plug "$1" $VENDOR 0x0001 "$KNOWN_NAME" "$2"
}

# The settings file holds the header first, each of the blocks 0 to N-1 once and the end word
# last; prints why not.
ini_invalid() {
    local text n=$1 i
    text=$(cat $INI) || { echo "unreadable"; return; }
    [ "$(head -n 1 <<<"$text")" = "[TovinixL.ini]" ] || { echo "header not first"; return; }
    [ "$(tr -s ' \t\n' '\n\n\n' <<<"$text" | grep . | tail -n 1)" = "[EndOfFile]" ] || { echo "end word not last"; return; }
    [ "$(grep -c '^\[EndOfDevice\]$' <<<"$text")" -eq "$n" ] || { echo "not $n block ends"; return; }
    for i in $(seq 0 $((n - 1))); do
        [ "$(grep -cxF "[Device_No.$i]" <<<"$text")" -eq 1 ] || { echo "block $i not once"; return; }
    done
}
