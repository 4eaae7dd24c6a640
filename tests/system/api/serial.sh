# A serial controller: a request with either command header is answered with that header, and
# its point packets carry the serial header 0x0A.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../serial/lib.sh"

LONG=$(daemon_long_bytes)
write_serial_ini 1 0
serial_start firmware 57600
start_daemon
wait_log "Add device [$PORT], current device amount = 1" 1 30
wait_log "Entering DevRxLoop" 1 60

rc_start s
rc s attach
rc s "request 03020046 0303003d00"
rc s "request 0a020046 0a03003d00"
rc s "request $(branch_request 1) $(branch_reply 1)"
rc s say branch 1
rc_wait s "branch 1"
serial "touch 1 500 600 0"
rc s "expect $(point_packet 10 0 1 500 600) 10000"
serial "touch 0 500 600 0"
rc s "expect $(point_packet 10 0 0 500 600) 10000"
rc s "request $(branch_request 0) $(branch_reply 0)"
rc_end s
grep -q "^attached entry 0 path $PORT interface 1 " "$R/s.log" || fail "entry: $(head -n 1 "$R/s.log")"
echo "PASS serial"
