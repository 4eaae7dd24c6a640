# One controller: a foreign one is skipped in every cycle, ours gets its virtual devices and its
# manager entry; unplugging removes everything, plugging in again brings it back.
. "$(dirname "$0")/lib.sh"

SINGLE="VexiloTouch Virtual Device for Single"
MULTI="VexiloTouch Virtual Device for Multi"

write_ini 1
sim_start 1
sim_start 2
sim_plug 2 0x1234 0x0001 "Other Maker Pad" usb-other/input0
FOREIGN=$SIM_NODE
start_daemon
check_fresh_table

wait_log "Vendor ID 1234 is not compatible" 2 30

sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
NODE=$SIM_NODE
wait_log "Found an ZOVT Device at port [$NODE]"
wait_log "Add device [$NODE], current device amount = 1"
wait_input_count "$SINGLE" 1
wait_input_count "$MULTI" 1
check_device "$SINGLE" 0010 "codes EV_KEY BTN_LEFT BTN_RIGHT" "codes EV_ABS ABS_X ABS_Y ABS_PRESSURE"
check_device "$MULTI" 0020 "codes EV_KEY BTN_TOUCH" "codes EV_ABS ABS_X ABS_Y ABS_PRESSURE ABS_MT_SLOT \
ABS_MT_POSITION_X ABS_MT_POSITION_Y ABS_MT_TRACKING_ID ABS_MT_PRESSURE"
check_ranges "$SINGLE" "ABS_X 0 2047" "ABS_Y 0 2047" "ABS_PRESSURE 0 1"
check_ranges "$MULTI" "ABS_X 0 2047" "ABS_Y 0 2047" "ABS_PRESSURE 0 1" "ABS_MT_POSITION_X 0 2047" \
    "ABS_MT_POSITION_Y 0 2047" "ABS_MT_SLOT 0 20" "ABS_MT_PRESSURE 0 1"
wait_log "Total device nums = 1"
check_used_entry 0 1

sim_unplug 1
wait_log "USB Device [$NODE] is removed"
wait_log "Device [$NODE] was removed, existed device amount = 0"
# With the one controller it may take, the daemon scans no more until it is gone.
between=$(awk -v add="Add device [$NODE]" -v gone="USB Device [$NODE] is removed" '
    index($0, add) { on = 1 } index($0, gone) { on = 0 } on && /Vendor ID 1234 is not compatible/ { n++ }
    END { print n + 0 }' "$DAEMON_LOG")
expect_eq "foreign node tests while full" 0 "$between"
wait_input_count "$SINGLE" 0
wait_input_count "$MULTI" 0
check_freed_entry 0 0 0

sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
wait_log "Add device [$SIM_NODE], current device amount = 1" 1 30
wait_input_count "$SINGLE" 1
wait_input_count "$MULTI" 1
wait_log "Total device nums = 1" 2
check_used_entry 0 1
echo "PASS plug"
