# A port that streams bytes without a frame does not hold the scan loop: every wait for a reply
# ends, the cycles go on and nothing is added. When the port turns into a controller it is found.
. "$(dirname "$0")/lib.sh"

write_serial_ini 1 0
serial_start garbage 9600
start_daemon

wait_log "failed to check device [$PORT]." 2 60
[ "$(count_log " bytes from device: [")" -ge 1 ] || fail "the garbage was never read"
expect_eq "devices added for a garbage port" 0 "$(count_log "Add device")"
waits=$(count_log "WaitDeviceResponse return with -1")
[ "$waits" -ge 12 ] || fail "two cycles make twelve waits, have $waits"

serial "mode firmware"
wait_log "Found a RS232 device at port [$PORT]" 1 40
kill -0 "$DAEMON_PID" || fail "the daemon ended"
stop_daemon
echo "PASS serial garbage"
