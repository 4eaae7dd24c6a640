# A front end dies half-way through writing a request: the daemon drops the unfinished packet
# once no byte has come for 500 ms, and the next front end's first request is answered.
. "$(dirname "$0")/lib.sh"

VERSION=03160030$(printf '2.2.1506' | od -An -tx1 | tr -d ' \n')$(zeros 12)
start_usb_controller
echo "attach path=$NODE
send 030200
wait-taken" | ring_client_as_other dead
wait_log "Unfinished request of 3 bytes dropped"
echo "attach path=$NODE
request 03020030 $VERSION
request 03020046 0303003d00" | ring_client_as_other next
stop_daemon
echo "PASS unfinished request"
