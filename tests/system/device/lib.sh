# Shared steps of the device tests (sourced by each job; runs in the test guest as root).
set -uo pipefail

B=${TOVINIX_BUILD:?}
R=${TOVINIX_RESULTS:?}
DAEMON_LOG=$R/daemon.out
VENDOR=0x2DE9
KNOWN_NAME="Vexilo Inc. USB TouchController"
# Report ID 3 in and out, 63 bytes each: enough for the kernel to make a hidraw node.
RDESC=0600ff0901a10185037508953f150026ff000901810209019102c0

fail() {
    echo "FAIL: $*"
    echo "---- daemon output ----"
    tail -n 80 "$DAEMON_LOG" 2>/dev/null
    # A failure in a pipeline's subshell (echo ... | ring NAME) ends the whole job too.
    [ "$BASHPID" = "$$" ] || kill -TERM "$$"
    exit 1
}

# The settings file's general section: DeviceNums and extra "Key value" lines.
write_ini() {
    local nums=$1
    shift
    {
        echo "[TovinixL.ini]"
        echo "DebugEnableBits 1ffff"
        echo "ShowDebugPosition 1"
        echo "DeviceNums $nums"
        echo "BaudRate 0"
        for line in "$@"; do echo "$line"; done
        echo "[String]"
        echo "SerialPath default"
        echo "[EndOfFile]"
    } >/etc/TovinixL.ini
}

start_daemon() {
    "$B/daemon/Tovinix" -p 1 >"$DAEMON_LOG" 2>&1 &
    DAEMON_PID=$!
    wait_log "Loop in endless scan"
}

stop_daemon() {
    [ -n "${DAEMON_PID:-}" ] || return 0
    kill "$DAEMON_PID" 2>/dev/null
    wait "$DAEMON_PID" 2>/dev/null
    DAEMON_PID=
}

# Lines of the daemon output holding TEXT (a fixed string).
# 0, not an empty word, before the log exists: a wait loop must not take an empty count as done.
count_log() { local n; n=$(grep -cF -- "$1" "$DAEMON_LOG" 2>/dev/null); echo "${n:-0}"; }

# Waits until TEXT appears at least N times (default 1); 20 s at most.
wait_log() {
    local text=$1 want=${2:-1} limit=$((SECONDS + ${3:-20}))
    while [ "$(count_log "$text")" -lt "$want" ]; do
        kill -0 "${DAEMON_PID:-$$}" 2>/dev/null || fail "the daemon ended while waiting for '$text'"
        [ $SECONDS -lt $limit ] || fail "no '$text' (x$want) in the daemon output"
        sleep 0.1
    done
}

# A simulated controller N fed through a FIFO: sim_start N, then sim N COMMAND...
sim_start() {
    local n=$1
    rm -f "/tmp/sim$n.in"
    mkfifo "/tmp/sim$n.in"
    uhid-sim --log "$R/sim$n.log" <"/tmp/sim$n.in" &
    eval "SIM_PID_$n=$!"
    eval "exec $((10 + n))>/tmp/sim$n.in"
}
sim() {
    local n=$1
    shift
    echo "$*" >&$((10 + n))
}
# Lines of simulator N's log holding TEXT; 0 before the simulator has written its log.
sim_logged() {
    local n
    n=$(grep -c -- "$2" "$R/sim$1.log" 2>/dev/null)
    echo "${n:-0}"
}
# sim_plug N VENDOR PRODUCT NAME PHYS: plugs in and sets SIM_NODE; sim_plug_start and
# sim_plug_wait do the same in two halves, so that several controllers can come up at once.
sim_plug_start() {
    eval "SIM_WANT_$1=$(($(sim_logged "$1" started) + 1))"
    sim "$1" "create vendor=$2 product=$3 name=\"$4\" phys=$5 rdesc=$RDESC"
}
sim_plug_wait() {
    wait_sim "$1" started "$(eval echo "\$SIM_WANT_$1")"
    SIM_NODE=/dev/$(grep started "$R/sim$1.log" | tail -n 1 | awk '{print $2}')
}
sim_plug() {
    sim_plug_start "$@"
    sim_plug_wait "$1"
}
sim_unplug_start() {
    eval "SIM_WANT_$1=$(($(sim_logged "$1" destroyed) + 1))"
    sim "$1" destroy
}
sim_unplug_wait() { wait_sim "$1" destroyed "$(eval echo "\$SIM_WANT_$1")"; }
sim_unplug() {
    sim_unplug_start "$1"
    sim_unplug_wait "$1"
}
wait_sim() {
    local n=$1 text=$2 want=$3 limit=$((SECONDS + 20))
    while [ "$(sim_logged "$n" "$text")" -lt "$want" ]; do
        [ $SECONDS -lt $limit ] || fail "simulator $n did not log '$text'"
        sleep 0.05
    done
}

# The kernel's record of the input device called NAME (empty when there is none).
input_record() {
    awk -v name="N: Name=\"$1\"" 'BEGIN { RS = "" } index($0, name "\n") { print }' /proc/bus/input/devices
}
input_count() { grep -cxF "N: Name=\"$1\"" /proc/bus/input/devices; }
wait_input_count() {  # NAME COUNT
    local limit=$((SECONDS + 20))
    while [ "$(input_count "$1")" -ne "$2" ]; do
        [ $SECONDS -lt $limit ] || fail "expected $2 input device(s) '$1', have $(input_count "$1")"
        sleep 0.1
    done
}

expect_eq() {  # WHAT EXPECTED ACTUAL
    [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# A virtual device as the event reader sees it: identity and capability lines, then
# "abs AXIS min N max N ..." lines.
device_view() { evread --wait 10000 --count 0 "$1"; }

check_device() {  # NAME PRODUCT "codes EV_KEY ..." "codes EV_ABS ..."
    local view
    view=$(device_view "$1") || fail "the event reader finds no '$1'"
    for line in "id bus 0x0006 vendor 0x2de9 product 0x$2 version 0x0001" "types EV_SYN EV_KEY EV_ABS" "$3" "$4"; do
        grep -qxF "$line" <<<"$view" || fail "'$1' lacks '$line': $view"
    done
}

# Axis ranges, each "AXIS MIN MAX".
check_ranges() {
    local name=$1 view
    shift
    view=$(device_view "$name" | awk '$1 == "abs" { print $2, $4, $6 }')
    for range in "$@"; do
        grep -qxF "$range" <<<"$view" || fail "'$name' lacks range '$range': $view"
    done
}

# The manager table as shm-dump prints it.
table_dump() { shm-dump table; }
table_entry() { table_dump | grep "^DeviceInfo $1 "; }
# The index of the entry whose path is PATH (empty when none).
entry_of() { table_dump | awk -v path="DevicePath \"$1\"" 'index($0, path) { print $2; exit }'; }
FREE_KEYS="DeviceD2AKey 0x00000000 DeviceD2ASize 0 DeviceA2DKey 0x00000000 DeviceA2DSize 0"

check_fresh_table() {
    local dump pid=$DAEMON_PID
    dump=$(table_dump) || fail "no manager table"
    for line in 'Daemon_Version "2.2.1506"' "DaemonPID $pid" "CheckWord $((pid + 0x13572468))" "NumsofDevices 0"; do
        grep -qxF "$line" <<<"$dump" || fail "fresh table lacks '$line': $dump"
    done
    for i in 0 1 2 3 4 5 6 7 8 9; do
        grep -qxF "DeviceInfo $i DevicePath \"NULL\" DevInterface 255 Align 000000 $FREE_KEYS" <<<"$dump" ||
            fail "fresh entry $i: $dump"
    done
}
check_count() {
    local dump
    dump=$(table_dump)
    grep -qxF "NumsofDevices $1" <<<"$dump" || fail "count $1 expected: $dump"
}
# Until the rings exist a used entry has no path or keys: it shows as a USB controller's.
check_used_entry() {  # INDEX COUNT
    check_count "$2"
    table_entry "$1" | grep -q "^DeviceInfo $1 DevicePath \"[^\"]*\" DevInterface 0 " ||
        fail "entry $1 is not a USB controller's: $(table_entry "$1")"
}
check_freed_entry() {  # INDEX COUNT [INTERFACE: a freed entry keeps its last one]
    check_count "$2"
    table_entry "$1" | grep -qx "DeviceInfo $1 DevicePath \"NULL\" DevInterface ${3:-[0-9]*} Align [0-9a-f]* $FREE_KEYS" ||
        fail "entry $1 is not free: $(table_entry "$1")"
}
