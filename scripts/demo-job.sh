# The demo's job inside the test guest: the daemon in the foreground with its log on standard
# output, one simulated USB controller, a touch stroke and a two-finger touch, and the events as
# they reach the virtual multi-touch device.
. "$TOVINIX_SRC/tests/system/pipeline/lib.sh"

write_ini 1
sim_start 1
echo "==== daemon log (Tovinix -p 1)"
"$TOVINIX_BUILD/daemon/Tovinix" -p 1 2>&1 | tee "$DAEMON_LOG" &
DAEMON_PID=$(pgrep -x Tovinix | head -n 1)
wait_log "Loop in endless scan"
DAEMON_PID=$(pgrep -x Tovinix | head -n 1)
# The controller answers the daemon's identification and EEPROM reads as a real one does.
sim 1 "controller type=TKR3150 model=TKR-3150 version=V2.0.1 iap=0000"
sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
wait_log "Entering DevRxLoop" 1 60

evread --wait 10000 --timeout 15000 "$MULTI" >"$R/events.out" &
READER=$!
wait_line "$R/events.out" '^ready$' 15 >/dev/null || fail "no event reader"

# One finger drawn from (300, 300) to (1700, 1700), lifted; then two fingers down and up.
for step in 0 1 2 3 4 5 6 7; do
    touch 0 1 $((300 + step * 200)) $((300 + step * 200))
done
touch 0 0 1700 1700
touch 0 1 600 1000
touch 1 1 1400 1000
touch 0 1 620 1000
touch 1 1 1380 1000
touch 0 0 620 1000
touch 1 0 1380 1000
sleep 1
sim_unplug 1
wait_log "was removed, existed device amount = 0" 1 20
kill "$READER" 2>/dev/null
wait "$READER" 2>/dev/null
kill "$DAEMON_PID" 2>/dev/null

echo "==== events on \"$MULTI\""
cat "$R/events.out"
