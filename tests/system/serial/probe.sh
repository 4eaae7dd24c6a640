# A firmware controller that answers only at 57600 baud: found on the third rate, its port
# reopened at 57600 and asked exactly the IAP query and the three text queries.
. "$(dirname "$0")/lib.sh"

write_serial_ini 1 0
serial_start firmware 57600
start_daemon

wait_log "Found a RS232 device at port [$PORT]"
expect_order "----  Scan RS232 Path [$PORT]  ----" "Baudrate [9600]" "Baudrate [19200]" "Baudrate [57600]" \
    "Write Security Code success: [0A][05][3" "Compare correct." "Confirm it's FW." \
    "Found a RS232 device at port [$PORT]" "Add device [$PORT], current device amount = 1" \
    "DevInterface = RS232. Cmd header = 0A"
expect_eq "answered challenges" 1 "$(serial_count '^sent 0a0531')"
[ "$(serial_count '^unanswered at baud 9600')" -ge 1 ] || fail "nothing was tried at 9600"
[ "$(serial_count '^unanswered at baud 19200')" -ge 1 ] || fail "nothing was tried at 19200"
# The device object opens the port again, at the rate that passed.
wait_log "Set Baudrate to 57600" 2

wait_log "Type:SIMTYPE, Model:SIMMODEL , Version:SIM-FW 1.0, IAP:1"
queries=$(frames_after_answer 1 | head -n 4 | tr '\n' ' ')
expect_eq "first frames after the probe" "0a023902 0a0144 0a0145 0a0146 " "$queries"

kill -0 "$DAEMON_PID" || fail "the daemon ended"
stop_daemon
echo "PASS serial probe"
