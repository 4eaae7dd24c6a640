# DeviceNums 2: two controllers get a block each, with their addresses, in front of the end
# word; after a restart each finds its own block again and the file stays as it was.
. "$(dirname "$0")/lib.sh"

clean_etc
write_ini 2
sim_start 1
sim_start 2
sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
sim_plug 2 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-2/input0
start_daemon
wait_log "Leave DevIniRoutine" 2 30
head=$(printf '[TovinixL.ini]\nDebugEnableBits 1ffff\nShowDebugPosition 1\nDeviceNums 2\nBaudRate 0\n[String]\nSerialPath default')
first=$(grep -o 'Generate device parameter block, device figure\[0\] ,address\[[^]]*\]' "$DAEMON_LOG" | sed 's/.*address\[//; s/\]$//')
case "$first" in
    usb-sim-1/input0) second=usb-sim-2/input0 ;;
    usb-sim-2/input0) second=usb-sim-1/input0 ;;
    *) fail "no block 0 was made: '$first'" ;;
esac
wait_log "Generate device parameter block, device figure[1] ,address[$second]"
{ printf '%s' "$head"; default_block 0 "$first"; default_block 1 "$second"; printf '\n[EndOfFile]\n'; } >/tmp/two.ini
expect_file $INI /tmp/two.ini

stop_daemon
start_daemon
wait_log "Leave DevIniRoutine" 2 30
wait_log "Found match physical address [$first], device figure [0] "
wait_log "Found match physical address [$second], device figure [1] "
cmp -s $INI /tmp/two.ini || fail "the file changed over a restart"
stop_daemon
echo "PASS storage blocks"
