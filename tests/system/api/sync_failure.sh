# 'N' and 'C' on a full /etc: no reply (the front end's call reports the failure), the settings
# in effect stay; with room again both are written and answered. The front end runs as nobody.
. "$(dirname "$0")/lib.sh"

HOLD_SET=030a0039000000002a000000
HOLD_42=030a0035000000002a000000
start_usb_controller
# A small /etc of its own from here on (the tools' /etc/alternatives stay behind it).
cp /etc/TovinixL.ini /tmp/settings.ini
mount -t tmpfs -o size=64k tmpfs /etc || fail "no small tmpfs on /etc"
cp /tmp/settings.ini /etc/TovinixL.ini
dd if=/dev/zero of=/etc/fill bs=1k 2>/dev/null
cp /etc/TovinixL.ini /tmp/before.ini

# Each sync is followed by a get: the next packet must be the hold record, not a sync reply.
echo "attach path=$NODE
request $HOLD_SET $HOLD_42
send 0302004e
wait-taken
request 0302003b $HOLD_42
send 03020043
wait-taken
request 0302003b $HOLD_42" | ring_client_as_other full
cmp -s /etc/TovinixL.ini /tmp/before.ini || fail "the settings file changed though it could not be written"

rm /etc/fill
echo "attach path=$NODE
request 0302004e 03020045
request 03020043 0302003b
request 0302003b $HOLD_42" | ring_client_as_other roomy
grep -q $'^\tHoldRange\t\t\t42$' /etc/TovinixL.ini || fail "the hold range was not written: $(cat /etc/TovinixL.ini)"
[ -s /etc/Tovinix0.param ] || fail "no parameter file"
stop_daemon
umount /etc
echo "PASS sync failure"
