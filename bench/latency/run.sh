# Guest job (tests/guest/run-guest ... -- bench/latency/run.sh [REPORTS [IDLE_SECONDS]]): the
# daemon's touch latency beside a minimal relay's, its writes per frame, its idle cost per
# controller over IDLE_SECONDS (30) and its resident size with 1 and 4 controllers. Prints one
# line per figure; asserts nothing.
. "$TOVINIX_SRC/tests/system/guest/lib.sh"
. "$TOVINIX_SRC/tests/system/device/lib.sh"

REPORTS=${1:-10000}
L=$B/bench/latency
MULTI="VexiloTouch Virtual Device for Multi"
IDLE_SECONDS=${2:-30}
TICKS=$(getconf CLK_TCK)

{
    echo "[TovinixL.ini]"
    echo "DebugEnableBits 1"   # the device thread's start lines only: no log line per point
    echo "ShowDebugPosition 0"
    echo "DeviceNums 4"
    echo "BaudRate 0"
    echo "[String]"
    echo "SerialPath default"
    echo "[EndOfFile]"
} >/etc/TovinixL.ini

proc_field() { awk -v key="$2" '$1 == key { print $2 }' "/proc/$1/$3"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
wait_file_line() {  # FILE TEXT SECONDS
    wait_line "$1" "$2" "$3" >/dev/null || fail "no '$2' in $1"
}

# 1. Latency through the daemon, and its write system calls per frame.
start_daemon
rm -f /tmp/go
"$L/touch-latency" --device "$MULTI" --count "$REPORTS" --start-file /tmp/go --pid "$DAEMON_PID" \
    >"$R/daemon.lat" 2>&1 &
probe=$!
wait_log "Entering DevRxLoop" 1 60
touch /tmp/go
wait_file_line "$R/daemon.lat" '^done$' $((REPORTS / 50 + 120))
wait "$probe"
echo "daemon latency: $(grep '^reports' "$R/daemon.lat")"
echo "daemon $(grep '^writes' "$R/daemon.lat")"
stop_daemon

# 2. The same through the relay.
rm -f /tmp/relay.node
"$L/touch-latency" --device "Touch Relay" --count "$REPORTS" --node-file /tmp/relay.node >"$R/relay.lat" 2>&1 &
probe=$!
wait_file_line /tmp/relay.node '^/dev/hidraw' 30
"$L/touch-relay" "$(cat /tmp/relay.node)" &
relay=$!
wait_file_line "$R/relay.lat" '^done$' $((REPORTS / 50 + 120))
wait "$probe"
kill "$relay"
wait "$relay"
echo "relay latency: $(grep '^reports' "$R/relay.lat")"

# 3. Idle cost and resident size with 1 and then 4 idle controllers.
start_daemon
for n in 1 2 3 4; do sim_start "$n"; done
measure_idle() {  # CONTROLLERS
    local before after
    before=$(cpu_ticks "$DAEMON_PID")
    sleep "$IDLE_SECONDS"
    after=$(cpu_ticks "$DAEMON_PID")
    echo "idle with $1 controller(s): $(awk -v t=$((after - before)) -v hz="$TICKS" -v s=$IDLE_SECONDS -v n="$1" \
        'BEGIN { printf "%.3f %% of one core per controller", 100 * t / hz / s / n }')"
    echo "resident size with $1 controller(s): $(proc_field "$DAEMON_PID" VmRSS: status) KiB"
}
sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-bench-1/input0
wait_log "Entering DevRxLoop" 1 60
measure_idle 1
for n in 2 3 4; do sim_plug_start "$n" $VENDOR 0x0001 "$KNOWN_NAME" "usb-bench-$n/input0"; done
for n in 2 3 4; do sim_plug_wait "$n"; done
wait_log "Entering DevRxLoop" 4 90
measure_idle 4
stop_daemon
