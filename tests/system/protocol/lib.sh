# Shared steps of the protocol tests: the device tests' helpers, a settings file that logs the
# command traces too, and descriptors of a controller with pointer, vendor and feature reports.
. "$(dirname "$0")/../device/lib.sh"

# Report 2 (status byte, X and Y up to 4095), then the vendor collection with report 3 in and
# out (63 bytes) and, in the first form, feature report 5.
RDESC_POINTER=05010902a10185020901a10005091901290115002501750195018102750795018103050109300931150026ff0f751095028102c0c0
RDESC_VENDOR=0600ff0901a10185037508953f150026ff000901810209019102
RDESC_235=${RDESC_POINTER}${RDESC_VENDOR}8505090275089502b102c0
RDESC_23=${RDESC_POINTER}${RDESC_VENDOR}c0
# Report 1 (logical maximum 2047), then the vendor collection with reports 3, 4 (17 bytes) and
# 6 (51 bytes): no Generic Desktop page follows 4 and 6, so their shift is -1.
RDESC_MOUSE=05010902a10185010901a10005091901290115002501750195018102750795018103050109300931150026ff07751095028102c0c0
RDESC_1346=${RDESC_MOUSE}${RDESC_VENDOR}8504090175089511810285060901750895338102c0

# Every trace bit the protocol logs under.
write_protocol_ini() {
    {
        echo "[TovinixL.ini]"
        echo "DebugEnableBits fffff"
        echo "ShowDebugPosition 1"
        echo "DeviceNums 1"
        echo "BaudRate 0"
        echo "[String]"
        echo "SerialPath default"
        echo "[EndOfFile]"
    } >/etc/TovinixL.ini
}

# plug_controller DESCRIPTOR CONTROLLER-WORDS...: simulator 1 describes the controller, then
# plugs it in; sets SIM_NODE.
plug_controller() {
    local rdesc=$1
    shift
    sim_start 1
    sim 1 "feature 5 050000"
    sim 1 "controller $*"
    SIM_WANT_1=1
    sim 1 "create vendor=$VENDOR product=0x0001 name=\"$KNOWN_NAME\" phys=usb-sim-1/input0 rdesc=$rdesc"
    sim_plug_wait 1
}

# The output reports the simulator received, one hex string a line.
sim_outputs() { awk '$1 == "output" { print $2 }' "$R/sim1.log"; }

# A report of N bytes: HEX and zeros after it.
pad() { local hex=$1; while [ ${#hex} -lt $(($2 * 2)) ]; do hex+=0; done; printf '%s' "$hex"; }

# expect_outputs LAST EXPECTED...: waits for LAST, then compares the whole list.
expect_outputs() {
    local last=$1 want got
    shift
    wait_sim 1 "output $last" 1
    want=$(printf '%s\n' "$@")
    got=$(sim_outputs)
    [ "$got" = "$want" ] || fail "commands to the controller:
$got
expected:
$want"
}
