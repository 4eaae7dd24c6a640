# An idle serial controller is loopback-tested about every 3 s; when it stops answering it is
# removed after the loopback's time-outs, with its virtual devices; when it answers again it
# is found again.
. "$(dirname "$0")/lib.sh"

write_serial_ini 1 9600
serial_start firmware 9600
start_daemon

wait_log "Found a RS232 device at port [$PORT]"
expect_order "Set Baudrate to [9600]" "Compare correct." "Found a RS232 device at port [$PORT]"
expect_eq "rates tried with BaudRate 9600" 0 "$(count_log "Baudrate [19200]")"
wait_input_count "$MULTI" 1
wait_log "Entering DevRxLoop"

# Quiet: the loopback comes again and again, each answered.
wait_log "Timeout to check RS232 device exist or not. Send SIGUSR2." 2 30
wait_serial '^frame 0a0141$' 2
wait_serial '^sent 0a0141$' 2
expect_eq "removals of an answering controller" 0 "$(count_log "RS232 Device [$PORT] is removed")"

serial "mode silent"
wait_log "RS232 Device [$PORT] is removed" 1 60
wait_log "Device [$PORT] was removed, existed device amount = 0"
wait_input_count "$MULTI" 0
wait_input_count "$SINGLE" 0
expect_eq "loopbacks written to the silent controller (three attempts)" 3 \
    "$(awk '/^mode silent$/ { on = 1 } on && /^frame 0a0141$/ { n++ } END { print n + 0 }' "$SERIAL_LOG")"

serial "mode firmware"
wait_log "Add device [$PORT], current device amount = 1" 2 40
wait_input_count "$MULTI" 1
kill -0 "$DAEMON_PID" || fail "the daemon ended"
stop_daemon
echo "PASS serial idle"
