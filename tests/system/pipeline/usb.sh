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
expect_events "$R/multi.out" "EV_ABS ABS_MT_TRACKING_ID 0
EV_ABS ABS_MT_POSITION_X 500
EV_ABS ABS_MT_POSITION_Y 600
EV_ABS ABS_MT_PRESSURE 1
EV_ABS ABS_X 500
EV_ABS ABS_Y 600
EV_KEY BTN_TOUCH 1
EV_ABS ABS_PRESSURE 1
SYN_REPORT
EV_ABS ABS_MT_POSITION_X 525
EV_ABS ABS_X 525
SYN_REPORT
EV_ABS ABS_MT_SLOT 1
EV_ABS ABS_MT_TRACKING_ID 1
EV_ABS ABS_MT_POSITION_X 1500
EV_ABS ABS_MT_POSITION_Y 1400
EV_ABS ABS_MT_PRESSURE 1
SYN_REPORT
EV_ABS ABS_MT_SLOT 0
EV_ABS ABS_MT_POSITION_X 550
EV_ABS ABS_X 550
SYN_REPORT
EV_ABS ABS_MT_TRACKING_ID -1
EV_ABS ABS_MT_PRESSURE 0
EV_KEY BTN_TOUCH 0
EV_ABS ABS_PRESSURE 0
EV_ABS ABS_MT_SLOT 1
EV_ABS ABS_MT_POSITION_X 1512
SYN_REPORT
EV_ABS ABS_MT_TRACKING_ID -1
EV_ABS ABS_MT_PRESSURE 0
SYN_REPORT
end count"
echo "PASS pipeline usb"
