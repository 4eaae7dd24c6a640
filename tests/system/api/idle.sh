# The device thread's wait as /proc shows it: the long wait on an idle controller, the short one
# once a front end has attached (its first request is answered meanwhile), and the long one
# again once it has detached.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../device/threads.sh"

start_usb_controller
TID=$(device_tids 1)
wait_rx_wait "$TID" 100

rc_start fe
rc fe attach
rc fe "request 03020046 0303003d00"
rc fe say answered
rc_wait fe answered
wait_rx_wait "$TID" 4

rc fe detach
rc_wait fe detached
wait_rx_wait "$TID" 100

# A front end that comes back and keeps silent is found by the attach count; it is served as
# the first was.
rc fe attach
wait_rx_wait "$TID" 4
rc fe "request 03020046 0303003d00"
rc fe say answered again
rc_wait fe "answered again"
wait_rx_wait "$TID" 4
rc_end fe
wait_rx_wait "$TID" 100
stop_daemon
echo "PASS idle wait"
