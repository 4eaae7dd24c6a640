# One serial controller (57600 baud, contact ids in its frames) in touch mode: its points are
# flipped vertically on their way, then take the same road as a USB controller's.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../serial/lib.sh"

write_serial_ini 1 0
serial_start firmware 57600
start_daemon
wait_log "Add device [$PORT], current device amount = 1" 1 30
wait_log "Entering DevRxLoop" 1 60
read_events "$MULTI" 32 "$R/multi.out"
serial "touch 1 500 600 0"
serial "touch 1 525 600 0"
serial "touch 1 1500 1400 1"
serial "touch 1 550 600 0"
serial "touch 1 1512 1400 1"
serial "touch 0 550 600 0"
serial "touch 0 1512 1400 1"
expect_events "$R/multi.out" "$(two_contact_stream 1446 646)"  # 2046 - y
echo "PASS pipeline serial"
