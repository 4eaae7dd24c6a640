# One USB controller in mouse mode with the auto right click after 200 ms and no hold filter:
# a touch held past the duration ends in a right click whether it is lifted with no report
# between (a controller that reports only on change) or after more reports, and the touch
# after each comes through whole. Each hold starts once the daemon has sent its touch-down, so
# a slow guest only makes it longer.
. "$(dirname "$0")/lib.sh"

write_settings "ReportMode 1" "HoldFilterEnable 0" "RightClickEnable 1" "RightClickDuration 200" \
    "RightClickRange 10"
start_controller
wait_log "ReportMode[1]"
read_events "$SINGLE" 33 "$R/single.out"
hold_past_duration() {  # X Y: the touch-down at X, Y has been sent; then 500 ms pass
    wait_log "Send Single Event: ID[0], State[1], X[$1], Y[$2]"
    sleep 0.5
}
touch 0 1 500 600
hold_past_duration 500 600
touch 0 0 500 600     # the lift-off brings the right click
touch 0 1 800 900
touch 0 0 800 900
touch 0 1 300 400
hold_past_duration 300 400
touch 0 1 302 400     # the right click comes with this report
touch 0 0 302 400     # swallowed
touch 0 1 1000 1100
touch 0 0 1000 1100
expect_events "$R/single.out" "EV_ABS ABS_X 500
EV_ABS ABS_Y 600
EV_KEY BTN_LEFT 1
SYN_REPORT
EV_KEY BTN_LEFT 0
SYN_REPORT
EV_KEY BTN_RIGHT 1
SYN_REPORT
EV_KEY BTN_RIGHT 0
SYN_REPORT
EV_ABS ABS_X 800
EV_ABS ABS_Y 900
EV_KEY BTN_LEFT 1
SYN_REPORT
EV_KEY BTN_LEFT 0
SYN_REPORT
EV_ABS ABS_X 300
EV_ABS ABS_Y 400
EV_KEY BTN_LEFT 1
SYN_REPORT
EV_ABS ABS_X 302
EV_KEY BTN_LEFT 0
SYN_REPORT
EV_KEY BTN_RIGHT 1
SYN_REPORT
EV_KEY BTN_RIGHT 0
SYN_REPORT
EV_ABS ABS_X 1000
EV_ABS ABS_Y 1100
EV_KEY BTN_LEFT 1
SYN_REPORT
EV_KEY BTN_LEFT 0
SYN_REPORT
end count"
echo "PASS pipeline right click"
