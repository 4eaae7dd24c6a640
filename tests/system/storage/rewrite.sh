# 'N' after changed settings rewrites exactly the controller's block and leaves every byte
# outside it as it was; a file without the controller's block gets it in front of the end word.
. "$(dirname "$0")/../protocol/lib.sh"
. "$(dirname "$0")/lib.sh"

ADDRESS=usb-sim-1/input0
clean_etc
head=$(printf '[TovinixL.ini]\nDebugEnableBits fffff\nShowDebugPosition 1\nDeviceNums 2\nBaudRate 0\n[String]\nSerialPath default\n'
       printf '\n[Device_No.0]\nPhysical_Address\t\tusb-other/input0\nSupportPoints\t3\n[EndOfDevice]\n')
tail=$(printf '\n# kept as it is\n\n[Device_No.2]\nPhysical_Address\t\tusb-third/input0\n[EndOfDevice]\n\n[EndOfFile]\n')
{ printf '%s\n' "$head"; default_block 1 $ADDRESS; printf '%s\n' "$tail"; } >$INI
plug_answering 1 $ADDRESS
start_daemon
wait_log "Found match physical address [$ADDRESS], device figure [1] " 1 30
wait_log "Entering DevRxLoop" 1 60
# Hold filter off with range 42; beep on touch to the sound card at 2000 Hz for 300 ms.
ring change <<'SCRIPT'
attach
request 030a0039000000002a000000 030a0035000000002a000000
request 030e004701020000d00700002c010000 030e003e01020000d00700002c010000
request 0302004e 03020045
SCRIPT
wait_log "Read device.[1] parameters" 2
default_block 1 $ADDRESS | sed 's/^HoldFilterEnable\t\t1$/HoldFilterEnable\t\t0/; s/^\tHoldRange\t\t\t10$/\tHoldRange\t\t\t42/
    s/^BeepState\t\t\t0$/BeepState\t\t\t1/; s/^\tBeepDevice\t\t\t0$/\tBeepDevice\t\t\t2/
    s/^\tBeepFreq\t\t\t1000$/\tBeepFreq\t\t\t2000/; s/^\tBeepLen\t\t\t\t200$/\tBeepLen\t\t\t\t300/' >/tmp/block
{ printf '%s\n' "$head"; cat /tmp/block; printf '%s\n' "$tail"; } >/tmp/want.ini
expect_file $INI /tmp/want.ini
stop_daemon

# DeviceNums 1 and no block 0: the header stays first, the block comes before the end word.
write_protocol_ini
cp $INI /tmp/before.ini
start_daemon
wait_log "Entering DevRxLoop" 1 60
echo "attach
request 0302004e 03020045" | ring add
wait_log "Read device.[0] parameters"
{ head -c -13 /tmp/before.ini; default_block 0; printf '\n[EndOfFile]\n'; } >/tmp/want.ini
expect_file $INI /tmp/want.ini
stop_daemon
echo "PASS storage rewrite"
