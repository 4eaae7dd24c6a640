# In the guest: a simulated USB controller appears as /dev/hidrawN and reads back as described
# (info, name, phys, descriptor, a feature report); reports travel both ways; unplug removes
# the node and a replug makes a new one.
set -eu
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
cd "$work"

name="Vexilo Inc. USB TouchController"
phys="usb-0000:00:1d.0-1/input0"
# Vendor page collection with report 3 in and out (64 bytes) and feature report 5.
rdesc=0600ff0901a101850315002600ff7508953f0901810209019102850595020901b102c0

# Input reports as the descriptor sizes them (the kernel drops shorter ones).
pad64() { local hex=$1; while [ ${#hex} -lt 128 ]; do hex+=0; done; printf '%s' "$hex"; }
reply1=$(pad64 0301410000)
reply2=$(pad64 03024142)

mkfifo cmd
uhid-sim --log sim.log <cmd &
sim=$!
exec 3>cmd
cat >&3 <<EOT
feature 5 050102
on 030141 reply $reply1 $reply2
create vendor=0x2de9 product=0x0001 version=1 name="$name" phys="$phys" rdesc=$rdesc
EOT
node=/dev/$(wait_line sim.log '^started hidraw[0-9]+$' | cut -d' ' -f2)
[ -c "$node" ] || fail "$node is no character device"

hidraw-probe --write 030141 --get-feature 5 --read 2 "$node" >probe.out ||
    { cat probe.out sim.log; fail "hidraw-probe failed"; }
expect_lines probe.out "info bus 0x0003 vendor 0x2de9 product 0x0001
name \"$name\"
phys \"$phys\"
rdesc $rdesc
wrote 3
feature 050102
input $reply1
input $reply2"
wait_line sim.log '^output 030141$' >/dev/null
wait_line sim.log '^close$' >/dev/null
grep -qx 'get-report 5' sim.log || fail "the feature request did not reach the simulator"

echo destroy >&3
wait_line sim.log "^destroyed ${node#/dev/}\$" >/dev/null
[ ! -e "$node" ] || fail "$node still exists after the unplug"

echo "create vendor=0x2de9 product=0x0002 name=\"$name\" phys=\"$phys\" rdesc=$rdesc" >&3
[ "$(wait_line sim.log '^started hidraw' | wc -l)" = 1 ]
replug=/dev/$(grep -E '^started hidraw' sim.log | tail -n1 | cut -d' ' -f2)
hidraw-probe "$replug" | grep -qx 'info bus 0x0003 vendor 0x2de9 product 0x0002' ||
    fail "the replugged device reads back wrong"

echo quit >&3
exec 3>&-
wait "$sim" || fail "uhid-sim ended with status $?"
[ ! -e "$replug" ] || fail "$replug still exists after the simulator ended"
echo "PASS: simulated USB controller through hidraw"
