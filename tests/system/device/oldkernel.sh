# On a 2.6.28 kernel every controller of the vendor is taken without asking for its product
# name, so an unknown name still gets the maker's virtual device names.
. "$(dirname "$0")/lib.sh"

write_ini 1
sim_start 1
sim_plug 1 $VENDOR 0x0007 "Some Touch Panel" usb-sim-1/input0
start_daemon
wait_log "Kernel version is 2.6.28 downwards. Skip getting product name."
wait_log "Add device [$SIM_NODE], current device amount = 1"
check_device "VexiloTouch Virtual Device for Single" 0010 "codes EV_KEY BTN_LEFT BTN_RIGHT" \
    "codes EV_ABS ABS_X ABS_Y ABS_PRESSURE"
expect_eq "generic devices" 0 "$(input_count "ZOVT virtual device")"
echo "PASS oldkernel"
