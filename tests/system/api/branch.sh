# Branch value 1: the raw point goes to the front end and on to the virtual devices; branch
# value 2: the processed point goes to the front end only; back at 0 the desktop has the points
# again. A front end that goes away without putting the branch back loses it after a while.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../pipeline/lib.sh"

LONG=$(daemon_long_bytes)
write_ini 1
start_controller
watch_events "$R/multi.out"

rc_start cal
rc cal attach
rc cal "request $(branch_request 1) $(branch_reply 1)"
rc cal say branch 1
rc_wait cal "branch 1"
touch 0 1 500 600
rc cal "expect $(point_packet 3 0 1 500 600) 10000"
touch 0 0 500 600
rc cal "expect $(point_packet 3 0 0 500 600) 10000"
rc cal say raw done
rc_wait cal "raw done"
wait_line "$R/multi.out" "^EV_ABS ABS_MT_POSITION_X 500$" >/dev/null || fail "branch 1: no point on the virtual device"

rc cal "request $(branch_request 2) $(branch_reply 2)"
rc cal say branch 2
rc_wait cal "branch 2"
touch 0 1 700 800
rc cal "expect $(point_packet 3 0 1 700 800) 10000"
touch 0 0 700 800
rc cal "expect $(point_packet 3 0 0 700 800) 10000"
rc cal "request $(branch_request 0) $(branch_reply 0)"
rc cal say branch 0
rc_wait cal "branch 0"
touch 0 1 900 1000
touch 0 0 900 1000
wait_line "$R/multi.out" "^EV_ABS ABS_MT_POSITION_X 900$" >/dev/null || fail "branch 0: no point on the virtual device"
# No point packet came after branch 0: the next packet is this reply.
rc cal "request 03020046 0303003d00"
rc_end cal

# The calibration tool is killed with the branch value at 1: nobody is attached to the rings.
{
    echo attach
    echo "request $(branch_request 1) $(branch_reply 1)"
} | ring_client killed
wait_log "No front end attached: branch value 1 reset to 0"
touch 0 1 1100 1200
touch 0 0 1100 1200
wait_line "$R/multi.out" "^EV_ABS ABS_MT_POSITION_X 1100$" >/dev/null || fail "no point after the fallback"
stop_events
grep -q "ABS_MT_POSITION_X 700$" "$R/multi.out" && fail "branch 2: a point reached the virtual device"
echo "PASS branch"
