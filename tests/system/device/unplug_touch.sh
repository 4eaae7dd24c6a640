# A controller unplugged while two contacts are down: the multi-touch device's readers get both
# releases and the report that ends them before the device goes, and libinput ends every touch
# (up or cancel) before it reports the device removed.
. "$(dirname "$0")/../pipeline/lib.sh"

write_settings
start_controller

# The kernel drops what a reader has not read when the device goes: the reader takes each
# report as it comes (real-time, so that on the guest's one CPU it runs as soon as a report
# wakes it) and keeps its output in the guest's memory.
EVENTS=/tmp/multi.events
chrt -f 50 evread --wait 10000 --count 100000 --timeout 120000 "$MULTI" >"$EVENTS" &
READER_PID=$!
wait_line "$EVENTS" '^ready$' 15 >/dev/null || fail "no event reader on '$MULTI'"
NODE=$(awk '$1 == "device" { print $2; exit }' "$EVENTS")

# No udev runs in the guest: the record its input_id step would have made for a touch screen,
# which libinput needs to take the device.
devnum=$(cat "/sys/class/input/${NODE##*/}/dev")
mkdir -p /run/udev/data
printf 'I:1\nE:ID_INPUT=1\nE:ID_INPUT_TOUCHSCREEN=1\n' >"/run/udev/data/c$devnum"
LIBINPUT=$R/libinput.out
stdbuf -oL libinput debug-events --device "$NODE" >"$LIBINPUT" 2>&1 &
LIBINPUT_PID=$!
wait_line "$LIBINPUT" 'DEVICE_ADDED' 30 >/dev/null || fail "libinput did not take $NODE"

touch 0 1 500 600
touch 1 1 1500 1600
wait_line "$EVENTS" '^EV_ABS ABS_MT_TRACKING_ID 1$' 15 >/dev/null || fail "contact 1 never came down"
wait_line "$LIBINPUT" 'TOUCH_DOWN.*[[:space:]]1 \(1\)' 15 >/dev/null || fail "libinput saw no second touch"
sim_unplug 1

wait_line "$EVENTS" '^end ' 30 >/dev/null || fail "the reader never saw $NODE go"
wait "$READER_PID"
wait_line "$LIBINPUT" 'DEVICE_REMOVED' 30 >/dev/null || fail "libinput never saw $NODE go"
kill "$LIBINPUT_PID"
wait "$LIBINPUT_PID" 2>/dev/null
wait_log "Device [$SIM_NODE] was removed, existed device amount = 0"
expect_eq "the reader's end" "end removed" "$(tail -n 1 "$EVENTS")"

# The stream after contact 1 came down: each slot's release (and BTN_TOUCH 0 with slot 0's),
# then a report after the later of them; nothing is left down when the device goes.
verdict=$(sed -n '/^EV_ABS ABS_MT_TRACKING_ID 1$/,$p' "$EVENTS" | awk '
    BEGIN { slot = 1; touch = 1 }  # contact 1 comes down in slot 1, with contact 0 down
    $2 == "ABS_MT_SLOT" { slot = $3 }
    $2 == "ABS_MT_TRACKING_ID" { down[slot] = ($3 != -1); if ($3 == -1) { released[slot] = 1; pending = 1 } }
    $2 == "BTN_TOUCH" { touch = $3; if ($3 == 0) pending = 1 }
    $1 == "SYN_REPORT" { pending = 0 }
    END {
        if (!released[0] || !released[1]) print "a slot was not released"
        else if (down[0] || down[1] || touch != 0) print "a contact was down at the end"
        else if (pending) print "no report after the releases"
        else print "released"
    }')
expect_eq "evdev at the unplug ($(tr '\n' ' ' <"$EVENTS"))" released "$verdict"

# libinput: every touch that came down ended before the device was removed.
verdict=$(awk '
    $2 == "TOUCH_DOWN" { open[$4] = 1; downs++ }
    $2 == "TOUCH_UP" || $2 == "TOUCH_CANCEL" { delete open[$4] }
    $2 == "DEVICE_REMOVED" { for (s in open) left = left " " s; removed = 1; exit }
    END {
        if (!removed) print "no removal"
        else if (downs != 2) print downs " touches came down"
        else if (left != "") print "still down at the removal:" left
        else print "ended"
    }' "$LIBINPUT")
expect_eq "libinput at the unplug ($(tr '\n' '|' <"$LIBINPUT"))" ended "$verdict"

kill -0 "$DAEMON_PID" || fail "the daemon ended"
stop_daemon
echo "PASS unplug_touch"
