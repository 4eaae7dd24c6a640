# Without uinput the controller's set-up fails; the device is removed and tried again in later
# cycles instead of blocking the scan, and it works as soon as uinput is back.
. "$(dirname "$0")/lib.sh"

SINGLE="VexiloTouch Virtual Device for Single"
rm -f /dev/uinput /dev/input/uinput
write_ini 1
sim_start 1
sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
NODE=$SIM_NODE
start_daemon

wait_log "Unable to open /dev/uinput"
wait_log "DevSetup failed with return -1"
wait_log "Device thread of [$NODE] has ended"
wait_log "Device [$NODE] was removed, existed device amount = 0"
wait_log "Add device [$NODE], current device amount = 1" 2 30
check_freed_entry 0 0

mknod -m 600 /dev/uinput c 10 223
wait_input_count "$SINGLE" 1
wait_log "Total device nums = 1"
check_used_entry 0 1
echo "PASS nouinput"
