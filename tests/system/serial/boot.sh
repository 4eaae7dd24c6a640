# A controller in its boot firmware ignores the challenge and answers the IAP query: it is added
# with IAP type 2 and asked nothing but the IAP query. A silent port beside it (before it came)
# costs the six waits of each cycle and adds nothing.
. "$(dirname "$0")/lib.sh"

write_serial_ini 1 0
serial_start silent 19200
start_daemon

# Two whole cycles over the silent port: three rates, each with both exchanges unanswered.
wait_log "failed to check device [$PORT]." 2 40
cycle=$(awk -v scan="----  Scan RS232 Path [$PORT]  ----" -v failed="failed to check device [$PORT]." '
    index($0, scan) { on = 1; waits = 0 } on && /WaitDeviceResponse, fd is not readable/ { waits++ }
    on && index($0, failed) { print waits; exit }' "$DAEMON_LOG")
expect_eq "waits of one silent cycle" 6 "$cycle"
expect_eq "devices added for a silent port" 0 "$(count_log "Add device")"

serial "mode boot"
wait_log "Found a RS232 device at port [$PORT]" 1 40
expect_order "Baudrate [19200]" "Device response match demand. IAP BFW." "Found a RS232 device at port [$PORT]"
wait_log "Device IAP Type = IAP_BFW"
wait_log "Entering DevRxLoop"
sent=$(grep -c '^frame 0a01\(44\|45\|46\)$' "$SERIAL_LOG")
expect_eq "text queries to boot firmware" 0 "$sent"
kill -0 "$DAEMON_PID" || fail "the daemon ended"
stop_daemon
echo "PASS serial boot"
