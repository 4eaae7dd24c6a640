# Guest job (tests/guest/run-guest ... -- bench/beep/run.sh [TAPS]): taps of contact 0 sent as
# fast as the simulator takes them, with no beep, the console beep, the sound-card beep and both
# on every touch; prints the largest and the mean gap between the reports that reach the
# multi-touch device. Measures; asserts nothing.
# The shared test steps find their neighbours from the job's own path: run as one of them.
BASH_ARGV0=$TOVINIX_SRC/tests/system/beep/touch.sh
. "$TOVINIX_SRC/tests/system/beep/lib.sh"
. "$TOVINIX_SRC/tests/system/beep/daemon.sh"

TAPS=${1:-200}
GAP=$B/bench/beep/output-gap

run_case() {  # LABEL SETTINGS...
    local label=$1
    shift
    start_controller_with "DebugEnableBits 1" "$@"
    "$GAP" "$MULTI" $((2 * TAPS)) >"$R/gap.out" 2>&1 &
    local reader=$!
    wait_line "$R/gap.out" '^ready$' 15 >/dev/null || fail "no gap reader"
    local i
    for ((i = 0; i < TAPS; i++)); do
        touch 0 1 $((500 + i % 100)) 600
        touch 0 0 $((500 + i % 100)) 600
    done
    wait "$reader"
    echo "$label: $(tail -n 1 "$R/gap.out")"
    stop_daemon
    sim_unplug 1
    kill "$(eval echo "\$SIM_PID_1")" 2>/dev/null
}

start_listener
echo "beep bench, $TAPS taps of contact 0 (a touch and a release each)"
run_case "no beep" "BeepState 0" "BeepDevice 0"
run_case "console beep" "BeepState 1" "BeepDevice 1"
run_case "sound-card beep" "BeepState 1" "BeepDevice 2"
run_case "both" "BeepState 1" "BeepDevice 3"
kill "$LISTENER"
