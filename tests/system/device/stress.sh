# Plug and unplug ten controllers at a time, ROUNDS times (default 20: 200 plug/unplug cycles):
# no thread, descriptor or segment stays behind. Built with TSan, any race report fails it.
. "$(dirname "$0")/lib.sh"

ROUNDS=${1:-20}
SIMS=10
SINGLE="VexiloTouch Virtual Device for Single"
export TSAN_OPTIONS="halt_on_error=1 log_path=$R/tsan"

write_ini $SIMS
for n in $(seq 1 $SIMS); do sim_start "$n"; done
start_daemon
threads_before=$(ls /proc/$DAEMON_PID/task | wc -l)
# ThreadSanitizer starts a thread of its own with the first thread the daemon makes.
grep -q __tsan_init "$B/daemon/Tovinix" && threads_before=$((threads_before + 1))
fds_before=$(ls /proc/$DAEMON_PID/fd | wc -l)
segments_before=$(ipcs -m | grep -c '^0x')

for round in $(seq 1 "$ROUNDS"); do
    echo "round $round at $SECONDS s"
    for n in $(seq 1 $SIMS); do sim_plug_start "$n" $VENDOR 0x0001 "$KNOWN_NAME" "usb-sim-$n/input0"; done
    for n in $(seq 1 $SIMS); do sim_plug_wait "$n"; done
    wait_log "Add device [" $((round * SIMS)) 30
    wait_input_count "$SINGLE" $SIMS
    wait_log "Total device nums = " $((round * SIMS)) 30
    for n in $(seq 1 $SIMS); do sim_unplug_start "$n"; done
    for n in $(seq 1 $SIMS); do sim_unplug_wait "$n"; done
    wait_log "was removed, existed device amount = " $((round * SIMS)) 30
    wait_input_count "$SINGLE" 0
done

check_freed_entry 0 0
expect_eq "daemon threads" "$threads_before" "$(ls /proc/$DAEMON_PID/task | wc -l)"
expect_eq "daemon descriptors" "$fds_before" "$(ls /proc/$DAEMON_PID/fd | wc -l)"
expect_eq "segments" "$segments_before" "$(ipcs -m | grep -c '^0x')"
stop_daemon
if ls "$R"/tsan* >/dev/null 2>&1; then
    cat "$R"/tsan*
    fail "ThreadSanitizer reported"
fi
echo "PASS stress ($ROUNDS rounds of $SIMS)"
