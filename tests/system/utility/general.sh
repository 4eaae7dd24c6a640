# The settings utility with the real daemon: two simulated USB controllers and a serial one are
# all listed with the texts the controllers report; the one unplugged loses its row.
. "$(dirname "$0")/../serial/lib.sh"

# usb_controller N TYPE MODEL VERSION: a USB controller that answers the daemon's set-up.
usb_controller() {
    sim_start "$1"
    sim "$1" "feature 5 050000"
    sim "$1" "controller type=$2 model=$3 version=$4"
    sim_plug "$1" $VENDOR 0x0001 "$KNOWN_NAME" "usb-sim-$1/input0"
}

write_serial_ini 3 0
serial_start firmware 57600
usb_controller 1 TYPE-A MODEL-A 1.01
FIRST=$SIM_NODE
usb_controller 2 TYPE-B MODEL-B 2.02
SECOND=$SIM_NODE
start_daemon
wait_log "Entering DevRxLoop" 3 90

OUT=$R/utility.out
# A sanitizer build: the Qt platform plugin keeps its screen until the process ends.
LSAN_OPTIONS=suppressions=$TOVINIX_SRC/tests/unit/utility/lsan.supp \
    "$B/tests/system/utility/utility_e2e" 3 2 >"$OUT" 2>"$R/utility.err" &
UTILITY=$!
wait_line "$OUT" '^(rows 3|timeout)' 90 >/dev/null || fail "the utility did not list three controllers"
rows=$(awk '/^rows 3/ { on = 1; next } on && /^row / { print } /^rows 2/ { exit }' "$OUT" | sort)
expect_eq "rows with three controllers" "$(printf '%s\n' \
    "row $PORT|SIMTYPE|SIMMODEL|SIM-FW 1.0|Serial Controller" \
    "row $FIRST|TYPE-A|MODEL-A|1.01|USB Controller" \
    "row $SECOND|TYPE-B|MODEL-B|2.02|USB Controller" | sort)" "$rows"

sim_unplug 1
wait_log "Device [$FIRST] was removed" 1 30
wait "$UTILITY" || { cat "$OUT" "$R/utility.err"; fail "the utility did not drop the unplugged row"; }
rows=$(awk '/^rows 2/ { on = 1; next } on && /^row / { print }' "$OUT" | sort)
expect_eq "rows after an unplug" "$(printf '%s\n' \
    "row $PORT|SIMTYPE|SIMMODEL|SIM-FW 1.0|Serial Controller" \
    "row $SECOND|TYPE-B|MODEL-B|2.02|USB Controller" | sort)" "$rows"
echo "PASS utility general tab"
