# Without a settings file the first controller's thread makes it, byte for byte: a USB
# controller with one block for all, then a serial one with its baud rate. The file survives a
# restart unchanged and its block is read again.
. "$(dirname "$0")/lib.sh"

clean_etc
sim_start 1
sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
start_daemon_with -d 131071 -p 1 -r /dev/ttyS9
wait_log "ini parameter file $INI doesn't exist."
wait_log "Leave DevIniRoutine"
{ made_general 1 0; default_block 0; printf '\n[EndOfFile]'; } >/tmp/usb.ini
expect_file $INI /tmp/usb.ini
[ ! -e /etc/TovinixL.tmp ] || fail "the temporary file was left behind"

stop_daemon
start_daemon_with -d 131071 -p 1 -r /dev/ttyS9
wait_log "Read device.[0] parameters"
wait_log "Leave DevIniRoutine"
expect_equal_files() { cmp -s "$1" "$2" || fail "$1 changed over a restart"; }
expect_equal_files $INI /tmp/usb.ini
[ "$(count_log "doesn't exist.")" -eq 0 ] || fail "the file was made again"
stop_daemon
sim 1 destroy

clean_etc
sleep 600 | serial-sim --mode firmware --baud 19200 --link /dev/ttyS1 --log "$R/serial.log" &  # its script stays open
limit=$((SECONDS + 20))
until [ -L /dev/ttyS1 ] && grep -q '^started ' "$R/serial.log" 2>/dev/null; do
    [ $SECONDS -lt $limit ] || fail "the serial simulator did not start"
    sleep 0.05
done
start_daemon_with -d 131071 -p 1 -r /dev/ttyS1
wait_log "Leave DevIniRoutine" 1 60
{ made_general 1 19200; default_block 0; printf '\n[EndOfFile]'; } >/tmp/serial.ini
expect_file $INI /tmp/serial.ini
stop_daemon
echo "PASS storage newfile"
