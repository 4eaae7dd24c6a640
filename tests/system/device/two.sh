# Two controllers with DeviceNums 2: both found in one cycle take entries 0 and 1 (in the order
# their threads finish set-up); the one with a product name of no known kind gets generic
# virtual devices; a removal frees only its entry, and the controller plugged in again takes it.
. "$(dirname "$0")/lib.sh"

SINGLE="VexiloTouch Virtual Device for Single"
MULTI="VexiloTouch Virtual Device for Multi"
GENERIC="ZOVT virtual device"

write_ini 2 "ResolX 1024" "ResolY 600"
sim_start 1
sim_start 2
sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
KNOWN=$SIM_NODE
sim_plug 2 $VENDOR 0x0002 "Some Touch Panel" usb-sim-2/input0
OTHER=$SIM_NODE
start_daemon

wait_log "Add device [$KNOWN], current device amount = 1"
wait_log "Add device [$OTHER], current device amount = 2"
wait_input_count "$SINGLE" 1
wait_input_count "$MULTI" 1
wait_input_count "$GENERIC" 2
generic_ids=$(for k in 1 2; do evread --nth $k --count 0 "$GENERIC" | grep '^id '; done | sort)
expect_eq "generic devices" "id bus 0x0006 vendor 0x2de9 product 0x0010 version 0x0001
id bus 0x0006 vendor 0x2de9 product 0x0020 version 0x0001" "$generic_ids"
wait_log "Total device nums = 2"
check_used_entry 0 2
check_used_entry 1 2
known_at=$(entry_of "$KNOWN")
other_at=$(entry_of "$OTHER")
expect_eq "entries of the two controllers" "0 1" "$(printf '%s\n' "$known_at" "$other_at" | sort | xargs)"
check_ranges "$SINGLE" "ABS_X 0 1024" "ABS_Y 0 600" "ABS_PRESSURE 0 1"
check_ranges "$MULTI" "ABS_X 0 1024" "ABS_Y 0 600" "ABS_MT_POSITION_X 0 1024" "ABS_MT_POSITION_Y 0 600" \
    "ABS_MT_SLOT 0 20" "ABS_MT_PRESSURE 0 1" "ABS_PRESSURE 0 1" \
    "ABS_MT_TRACKING_ID 0 65535"  # the kernel widens the tracking id of a device with slots

second=$(table_entry "$other_at")
sim_unplug 1
wait_log "Device [$KNOWN] was removed, existed device amount = 1"
wait_input_count "$SINGLE" 0
wait_input_count "$MULTI" 0
expect_eq "generic devices after the other left" 2 "$(input_count "$GENERIC")"
check_freed_entry "$known_at" 1 0
expect_eq "the other entry after one was freed" "$second" "$(table_entry "$other_at")"

sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
wait_log "Add device [$SIM_NODE], current device amount = 2" 1 30
wait_input_count "$SINGLE" 1
wait_log "Total device nums = 2" 2
check_used_entry "$known_at" 2
echo "PASS two"
