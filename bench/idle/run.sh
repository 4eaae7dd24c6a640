# Guest job (tests/guest/run-guest ... -- bench/idle/run.sh [SECONDS [REPORTS [ATTACHES]]]): the
# device threads' wake-ups per second and CPU per controller over SECONDS (20) with 1 and with 4
# idle controllers, without and with a front end attached, beside poll-relay (a bare 4 ms poll()
# loop) measured over windows of the same length; the wake-ups per report over REPORTS (2000) touch
# reports at 200 Hz; and the time a new front end takes to get its first answer from an idle
# controller, ATTACHES (20) times. Prints one line per figure; asserts nothing.
. "$TOVINIX_SRC/tests/system/guest/lib.sh"
. "$TOVINIX_SRC/tests/system/device/lib.sh"
. "$TOVINIX_SRC/tests/system/device/threads.sh"

SECONDS_EACH=${1:-20}
REPORTS=${2:-2000}
ATTACHES=${3:-20}
MULTI="VexiloTouch Virtual Device for Multi"
REQUEST="request 03020046 0303003d00"

write_ini 4
sed -i 's/^DebugEnableBits .*/DebugEnableBits 1/; s/^ShowDebugPosition .*/ShowDebugPosition 0/' /etc/TovinixL.ini

now_ns() { date +%s%N; }
# Sums over the daemon's threads TIDS...: wake-ups, and nanoseconds on a CPU (schedstat).
sum_wakeups() { local t s=0; for t in "$@"; do s=$((s + $(wakeups "$t"))); done; echo "$s"; }
sum_cpu_ns() {
    local t s=0 ns
    for t in "$@"; do read -r ns _ <"/proc/$DAEMON_PID/task/$t/schedstat"; s=$((s + ns)); done
    echo "$s"
}
relay_wakeups() { wakeups_in "/proc/$RELAY_PID/status"; }
relay_cpu_ns() { local ns; read -r ns _ <"/proc/$RELAY_PID/schedstat"; echo "$ns"; }

# measure WHAT: the device threads in DEVICE_TIDS over one window, then poll-relay alone over
# the next (the daemon stays as it is). Run side by side, the relay's 200 wake-ups a second
# make each of the daemon's dearer in the emulated guest: each is measured without the other.
measure() {
    local n=${#DEVICE_TIDS[@]} t0 t1 w0 w1 c0 c1 r0 r1 rw0 rw1 rc0 rc1
    t0=$(now_ns); w0=$(sum_wakeups "${DEVICE_TIDS[@]}"); c0=$(sum_cpu_ns "${DEVICE_TIDS[@]}")
    sleep "$SECONDS_EACH"
    t1=$(now_ns); w1=$(sum_wakeups "${DEVICE_TIDS[@]}"); c1=$(sum_cpu_ns "${DEVICE_TIDS[@]}")
    "$B/bench/idle/poll-relay" "${RELAY_MS:-4}" &
    RELAY_PID=$!
    r0=$(now_ns); rw0=$(relay_wakeups); rc0=$(relay_cpu_ns)
    sleep "$SECONDS_EACH"
    r1=$(now_ns); rw1=$(relay_wakeups); rc1=$(relay_cpu_ns)
    kill "$RELAY_PID"
    wait "$RELAY_PID"
    awk -v what="$1" -v n="$n" -v t=$((t1 - t0)) -v w=$((w1 - w0)) -v c=$((c1 - c0)) -v r=$((r1 - r0)) \
        -v rw=$((rw1 - rw0)) -v rc=$((rc1 - rc0)) 'BEGIN {
        d = c / n / t; q = rc / r
        printf "%s: %.1f wake-ups/s and %.3f %% of one core per controller; relay %.1f wake-ups/s, %.3f %%; CPU %.4f of the relay'\''s\n",
            what, w / n / (t / 1e9), 100 * d, rw / (r / 1e9), 100 * q, (q > 0 ? d / q : 0) }'
}

# Front ends: ring clients attached to the entries 0 to N-1, kept attached until detach_all.
attach_all() {
    local i
    for ((i = 0; i < $1; i++)); do
        rm -f "/tmp/fe$i.in"
        mkfifo "/tmp/fe$i.in"
        ring-client --log "$R/fe$i.log" <"/tmp/fe$i.in" 2>"$R/fe$i.err" &
        eval "exec $((20 + i))>/tmp/fe$i.in"
        printf 'attach index=%d\n%s\nsay ready\n' "$i" "$REQUEST" >&$((20 + i))
        wait_line "$R/fe$i.log" '^ready$' 30 >/dev/null || fail "front end $i: $(cat "$R/fe$i.err")"
    done
}
detach_all() {
    local i
    for ((i = 0; i < $1; i++)); do
        echo quit >&$((20 + i))
        eval "exec $((20 + i))>&-"
    done
    wait_ring_clients
}
wait_ring_clients() { while pgrep -x ring-client >/dev/null; do sleep 0.05; done; }

# 1. One idle controller; a front end's first answer; one front end attached.
sim_start 1
start_daemon
sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-bench-1/input0
wait_log "Entering DevRxLoop" 1 60
mapfile -t DEVICE_TIDS < <(device_tids 1)
wait_rx_wait "${DEVICE_TIDS[0]}" 100
measure "1 controller, no front end"
RELAY_MS=100 measure "1 controller, no front end, beside a relay of 100 ms waits"

echo "first answer after attach, idle controller: $("$B/bench/idle/first-answer" --rounds "$ATTACHES")"
echo "the same, front end attached: $("$B/bench/idle/first-answer" --rounds "$ATTACHES" --stay --pause 20)"
attach_all 1
wait_rx_wait "${DEVICE_TIDS[0]}" 4
measure "1 controller, front end attached"
detach_all 1

# 2. Four idle controllers, then a front end on each.
for n in 2 3 4; do sim_start "$n"; sim_plug_start "$n" $VENDOR 0x0001 "$KNOWN_NAME" "usb-bench-$n/input0"; done
for n in 2 3 4; do sim_plug_wait "$n"; done
wait_log "Entering DevRxLoop" 4 90
mapfile -t DEVICE_TIDS < <(device_tids 4)
for t in "${DEVICE_TIDS[@]}"; do wait_rx_wait "$t" 100; done
measure "4 controllers, no front end"
attach_all 4
for t in "${DEVICE_TIDS[@]}"; do wait_rx_wait "$t" 4; done
measure "4 controllers, a front end on each"
detach_all 4
stop_daemon
for n in 1 2 3 4; do sim_unplug "$n"; done

# 3. Touching: the device thread's wake-ups per report, without and with a front end.
touching() {  # WHAT FRONT_ENDS
    start_daemon
    rm -f /tmp/go
    "$B/bench/latency/touch-latency" --device "$MULTI" --count "$REPORTS" --start-file /tmp/go \
        --pid "$DAEMON_PID" >"$R/touch.lat" 2>&1 &
    local probe=$!
    wait_log "Entering DevRxLoop" 1 60
    [ "$2" -eq 0 ] || attach_all "$2"
    touch /tmp/go
    wait_line "$R/touch.lat" '^done$' $((REPORTS / 50 + 120)) >/dev/null || fail "touch-latency did not end"
    wait "$probe"
    echo "$1: $(grep '^wakeups' "$R/touch.lat") ($(grep '^reports' "$R/touch.lat"))"
    [ "$2" -eq 0 ] || detach_all "$2"
    stop_daemon
}
touching "touching, no front end" 0
touching "touching, a front end attached" 1
