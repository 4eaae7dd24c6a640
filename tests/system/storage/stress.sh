# Rewrites that meet: two controllers rewrite their blocks 500 times each at once, and the file
# is always whole; the daemon killed in a stream of rewrites, and a full file system during one,
# leave the old file or the new one, never a broken one. PART (meet, kill or full; default all)
# runs one of the three, so that they can run in guests side by side.
. "$(dirname "$0")/../protocol/lib.sh"
. "$(dirname "$0")/lib.sh"

PART=${1:-all}
runs() { [ "$PART" = all ] || [ "$PART" = "$1" ]; }

# A ring-client script: attach to entry INDEX, then COUNT times a hold range that changes the
# block's length and 'N'.
rewrites() {
    local index=$1 count=$2 i range
    echo "attach index=$index"
    for i in $(seq "$count"); do
        range=$(printf '%08x' $(((i % 2) * 123456 + index)))
        range=${range:6:2}${range:4:2}${range:2:2}${range:0:2}
        echo "request 030a003901000000$range 030a003501000000$range"
        echo "request 0302004e 03020045"
    done
}

# Watches the file until the given processes end; fails at the first broken version.
watch_file() {
    local blocks=$1 why
    shift
    while kill -0 "$@" 2>/dev/null; do
        why=$(ini_invalid "$blocks")
        [ -z "$why" ] || fail "broken settings file ($why): $(cat $INI)"
    done
}

# Two controllers with a block each, their daemon up.
start_two() {
    clean_etc
    write_protocol_ini
    sed -i 's/^DeviceNums 1$/DeviceNums 2/; s/^DebugEnableBits fffff$/DebugEnableBits 1/' $INI
    plug_answering 1 usb-sim-1/input0
    plug_answering 2 usb-sim-2/input0
    start_daemon
    wait_log "Entering DevRxLoop" 2 90
}

if runs meet; then
start_two
rewrites 0 500 >/tmp/first.script
rewrites 1 500 >/tmp/second.script
ring-client --log "$R/first.log" /tmp/first.script 2>"$R/first.err" &
first=$!
ring-client --log "$R/second.log" /tmp/second.script 2>"$R/second.err" &
second=$!
watch_file 2 $first $second
wait $first || fail "first client: $(cat "$R/first.err")"
wait $second || fail "second client: $(cat "$R/second.err")"
# The last rewrite of each block holds its last range.
limit=$((SECONDS + 20))
until [ "$(grep -c $'^\tHoldRange\t\t\t123456$' $INI)" -eq 0 ] &&
      [ "$(grep -cE $'^\tHoldRange\t\t\t[01]$' $INI)" -eq 2 ]; do
    [ $SECONDS -lt $limit ] || fail "the last rewrites are not in the file: $(grep HoldRange $INI)"
    sleep 0.1
done
[ -z "$(ini_invalid 2)" ] || fail "broken after the rewrites"
fi

# Killed while it rewrites: whichever version is there is whole.
if runs kill; then
[ "$PART" = all ] || start_two
rewrites 0 300 >/tmp/stream.script
ring-client --log "$R/stream.log" /tmp/stream.script 2>/dev/null &
stream=$!
limit=$((SECONDS + 30))
while [ "$(grep -c '^packet 03020045' "$R/stream.log" 2>/dev/null)" -lt 30 ]; do
    [ $SECONDS -lt $limit ] || fail "the rewrites did not start"
    sleep 0.05
done
kill -KILL "$DAEMON_PID"
wait "$DAEMON_PID" 2>/dev/null
DAEMON_PID=
kill "$stream" 2>/dev/null
wait "$stream" 2>/dev/null
why=$(ini_invalid 2)
[ -z "$why" ] || fail "broken after the kill ($why): $(cat $INI)"
fi

# A full file system during a rewrite: the old file stays, the failure is logged and no reply
# says otherwise.
if runs full; then
[ "$PART" = all ] || plug_answering 1 usb-sim-1/input0
mount -t tmpfs -o size=64k tmpfs /etc || fail "no small tmpfs on /etc"
write_protocol_ini
start_daemon
wait_log "Entering DevRxLoop" 1 60
cp $INI /tmp/before.ini
dd if=/dev/zero of=/etc/fill bs=1k 2>/dev/null
echo "attach
request 030a0039000000002a000000 030a0035000000002a000000
send 0302004e
wait-taken
request 0302003b 030a0035000000002a000000" | ring full
wait_log "Failed to write $INI"
cmp -s $INI /tmp/before.ini || fail "the file changed though it could not be written"
[ ! -e /etc/TovinixL.tmp ] || fail "the temporary file was left behind"
rm /etc/fill
echo "attach
request 0302004e 03020045" | ring roomy
limit=$((SECONDS + 20))
until grep -q $'^\tHoldRange\t\t\t42$' $INI; do
    [ $SECONDS -lt $limit ] || fail "no rewrite once there was room again"
    sleep 0.1
done
stop_daemon
umount /etc
fi
echo "PASS storage stress ($PART)"
