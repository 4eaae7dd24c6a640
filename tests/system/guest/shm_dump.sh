# In the guest: shm-dump prints a manager table and rings exactly, bounded by the fields
# and the ring size, and never creates a segment.
set -eu
. "$(dirname "$0")/lib.sh"
fixture=$TOVINIX_BUILD/tests/system/guest/shm_fixture
work=$(mktemp -d)
cd "$work"

no_segment() {  # KEY (hex as ipcs prints it)
    ! ipcs -m | grep -q "^$1 "
}

# Nothing there: an error, and still nothing there afterwards.
if shm-dump table >none.out; then fail "a missing table was printed"; fi
grep -q '^error no segment with key 0x0132de9d' none.out || fail "no message for a missing table"
no_segment 0x0132de9d || fail "shm-dump created the manager segment"
if shm-dump ring 0x1234 >/dev/null; then fail "a missing ring was printed"; fi
no_segment 0x00001234 || fail "shm-dump created a ring segment"

"$fixture" small 0x4321
if shm-dump ring 0x4321 >small.out; then fail "a too small segment was read"; fi
grep -qx 'error segment 0x00004321 has 100 bytes, expected 524' small.out || { cat small.out; fail "too small"; }

sleep 1000 &
alive=$!
"$fixture" table 20111005 $alive
shm-dump table >table.out
free='DevicePath "NULL" DevInterface 255 Align 000000 DeviceD2AKey 0x00000000 DeviceD2ASize 0 DeviceA2DKey 0x00000000 DeviceA2DSize 0'
expect_lines table.out "segment key 0x0132de9d size 872
Daemon_Version \"2.2.1506\"
DaemonPID $alive
CheckWord $((alive + 0x13572468))
CheckWordMatches yes
DaemonAlive yes
NumsofDevices 2
DeviceInfo 0 DevicePath \"/dev/hidraw0\" DevInterface 0 Align 000000 DeviceD2AKey 0x8a5c3010 DeviceD2ASize 524 DeviceA2DKey 0x8a5c3018 DeviceA2DSize 524
DeviceInfo 1 $free
DeviceInfo 2 $free
DeviceInfo 3 DevicePath \"S\\\"\\x0a$(printf 'S%.0s' $(seq 61))\" unterminated DevInterface 1 Align 000000 DeviceD2AKey 0x01b2c3d0 DeviceD2ASize 524 DeviceA2DKey 0x01b2c3d8 DeviceA2DSize 524
DeviceInfo 4 $free
DeviceInfo 5 $free
DeviceInfo 6 $free
DeviceInfo 7 $free
DeviceInfo 8 $free
DeviceInfo 9 $free"
kill $alive
wait $alive 2>/dev/null || true
shm-dump table | grep -qx 'DaemonAlive no' || fail "a dead daemon counts as alive"

# Rings: pending bytes in order, across the wrap; inconsistent indices are not walked.
check_ring() {  # KEY R W SIZE HEX EXPECTED-PENDING-LINES
    "$fixture" ring "$1" "$2" "$3" "$4" "$5"
    shm-dump ring "$1" | tail -n +2 >ring.out
    expect_lines ring.out "ReadIndex $2
WriteIndex $3
Size $4
$6"
}
check_ring 0x5000 0 0 512 "" "Pending 0
Data "
check_ring 0x5001 3 7 512 0a0b0c0d "Pending 4
Data 0a0b0c0d"
check_ring 0x5002 510 2 512 01020304 "Pending 4
Data 01020304"
check_ring 0x5003 0 512 512 "" "Pending invalid"
check_ring 0x5004 -1 3 512 "" "Pending invalid"
check_ring 0x5005 0 3 100000 "" "Pending invalid"
echo "PASS: shm-dump"
