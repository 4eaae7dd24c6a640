# In the guest: a uinput device made by a test is found by name and read back by evread:
# identity, capability bits, axis ranges, then its events until a count, a timeout or the
# device's removal.
set -eu
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
cd "$work"
name="Tovinix Test Touch"

mkfifo cmd
uinput-make --name "$name" --bus 0x06 --vendor 0x2de9 --product 0x10 --version 1 \
    --key BTN_TOUCH --key BTN_LEFT --key BTN_RIGHT --snd SND_TONE \
    --abs ABS_X:0:2047 --abs ABS_Y:0:4095:4:8:10 --abs ABS_MT_SLOT:0:20 \
    --abs ABS_MT_TRACKING_ID:0:20 --prop INPUT_PROP_DIRECT --log make.log <cmd &
maker=$!
exec 3>cmd
node=/dev/input/$(wait_line make.log '^started event[0-9]+$' | cut -d' ' -f2)

# The kernel gives a device with slots its own tracking id range.
evread --count 0 "$name" >info.out || { cat info.out; fail "evread found no device"; }
expect_lines info.out "device $node
name \"$name\"
id bus 0x0006 vendor 0x2de9 product 0x0010 version 0x0001
types EV_SYN EV_KEY EV_ABS EV_SND
codes EV_KEY BTN_LEFT BTN_RIGHT BTN_TOUCH
codes EV_ABS ABS_X ABS_Y ABS_MT_SLOT ABS_MT_TRACKING_ID
codes EV_SND SND_TONE
props INPUT_PROP_DIRECT
abs ABS_X min 0 max 2047 fuzz 0 flat 0 resolution 0
abs ABS_Y min 0 max 4095 fuzz 4 flat 8 resolution 10
abs ABS_MT_SLOT min 0 max 20 fuzz 0 flat 0 resolution 0
abs ABS_MT_TRACKING_ID min 0 max 65535 fuzz 0 flat 0 resolution 0
ready
end count"

# Events as evdev delivers them: the repeated ABS_X value is dropped by the kernel.
evread --count 6 "$name" >events.out &
reader=$!
wait_line events.out '^ready$' >/dev/null
cat >&3 <<EOT
event EV_ABS ABS_X 100
event EV_ABS ABS_Y 200
event EV_KEY BTN_TOUCH 1
syn
event EV_ABS ABS_X 100
event EV_KEY BTN_TOUCH 0
syn
EOT
wait "$reader" || fail "evread ended with status $?"
sed -n '/^ready$/,$p' events.out >stream.out
expect_lines stream.out "ready
EV_ABS ABS_X 100
EV_ABS ABS_Y 200
EV_KEY BTN_TOUCH 1
SYN_REPORT
EV_KEY BTN_TOUCH 0
SYN_REPORT
end count"

evread --count 0 --timeout 200 --path "$node" | grep -qx 'end count' || fail "--path did not open the node"
evread --timeout 200 "$name" | tail -n1 | grep -qx 'end timeout' || fail "no end at the timeout"
if evread --wait 100 --count 0 "No Such Device" >missing.out; then fail "a missing device was found"; fi
grep -qx 'error no input device named "No Such Device"' missing.out || fail "no message for a missing device"

evread "$name" >removal.out &
reader=$!
wait_line removal.out '^ready$' >/dev/null
echo destroy >&3
wait_line make.log '^destroyed$' >/dev/null
wait "$reader" || fail "evread ended with status $?"
[ "$(tail -n1 removal.out)" = "end removed" ] || fail "the removal did not end evread: $(tail -n1 removal.out)"
echo quit >&3
exec 3>&-
wait "$maker" || fail "uinput-make ended with status $?"
echo "PASS: uinput device read back by evread"
