# One USB controller in mouse mode with both axes mirrored, the upper-left quarter of the screen
# as its area, and neither hold filter nor right click: the points reach the single-touch
# device turned and halved.
. "$(dirname "$0")/lib.sh"

write_settings "ReportMode 1" "Direction 3" "SplitRectMode 2" "HoldFilterEnable 0" "RightClickEnable 0"
start_controller
wait_log "ReportMode[1]"
read_events "$SINGLE" 16 "$R/single.out"
touch 0 1 500 600     # (1546, 1446), halved
touch 0 1 503 600     # (1543, 1446): only x changes, the kernel drops the repeated y
touch 0 1 525 600
touch 1 1 1500 1400   # the second contact on the second pointer
touch 1 0 1500 1400
touch 0 0 525 600
expect_events "$R/single.out" "EV_ABS ABS_X 773
EV_ABS ABS_Y 723
EV_KEY BTN_LEFT 1
SYN_REPORT
EV_ABS ABS_X 771
SYN_REPORT
EV_ABS ABS_X 760
SYN_REPORT
EV_ABS ABS_RX 273
EV_ABS ABS_RY 323
EV_KEY BTN_EXTRA 1
SYN_REPORT
EV_KEY BTN_EXTRA 0
SYN_REPORT
EV_KEY BTN_LEFT 0
SYN_REPORT
end count"
echo "PASS pipeline mouse"
