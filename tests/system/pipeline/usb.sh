# One USB controller in touch mode with its default settings: a touch, a move, a second contact,
# both released. The first move (25 units) ends the nudge and the right click of that touch, so
# the stream does not depend on the guest's speed. The kernel drops values that repeat.
. "$(dirname "$0")/lib.sh"

write_ini 1
start_controller
read_events "$MULTI" 32 "$R/multi.out"
touch 0 1 500 600
touch 0 1 525 600
touch 1 1 1500 1400   # a new contact: both slots, one report
touch 0 1 550 600     # the next frame starts
touch 1 1 1512 1400   # unchanged state, rising id: waits for the next batch
touch 0 0 550 600
touch 1 0 1512 1400
expect_events "$R/multi.out" "$(two_contact_stream 600 1400)"
echo "PASS pipeline usb"
