# The front ends' request calls through the real daemon to a simulated USB controller, and the
# point packets of a touch while the branch value is 1 (client_e2e holds the table and its
# expected results; the controller's texts and image here are the ones it expects).
. "$(dirname "$0")/../guest/lib.sh"
. "$(dirname "$0")/../protocol/lib.sh"

E2E_OUT=$R/client_e2e.out
E2E_LOG=$R/client_e2e.log

write_protocol_ini
# What the simulated controller does not answer by itself: word writes (confirmed with 'X'),
# the format and the filter, given before the plug (none is part of the daemon's own set-up).
sim_start 1
for ((i = 0; i < 64; i++)); do
    sim 1 "on 030442$(printf %02x $i) reply $(pad "030458$(printf %02x $i)" 64)"
done
sim 1 "on 03023402 reply $(pad 0304330200 64)"
sim 1 "on 0303360e01 reply $(pad 0303360e01 64)"
sim 1 "feature 5 050000"
sim 1 "controller type=PCAP3150 model=X1 version=V1.2.3.4567 iap=0000 rclk=8209"
SIM_WANT_1=1
sim 1 "create vendor=$VENDOR product=0x0001 name=\"$KNOWN_NAME\" phys=usb-sim-1/input0 rdesc=$RDESC_235"
sim_plug_wait 1
start_daemon
wait_log "Type:PCAP3150, Model:X1 , Version:V1.2.3.4567, IAP:1"
wait_log "Entering DevRxLoop" 1 60

"$B/tests/system/client/client_e2e" "$E2E_LOG" >"$E2E_OUT" 2>&1 &
E2E_PID=$!
# Raw report 2 of contact 0 at x 4000, y 1000 (the daemon halves them): touch, then lift.
wait_line "$E2E_OUT" '^touch now$' 180 >/dev/null || fail "client_e2e did not reach the touch"
sim 1 "input 0201a00fe803"
sim 1 "input 0200a00fe803"
wait "$E2E_PID"
status=$?
cat "$E2E_OUT"
if [ $status -ne 0 ]; then
    echo "---- client log ----"
    tail -n 60 "$E2E_LOG"
    fail "client_e2e ended with status $status"
fi
# The loopback went into the ring with the kernel's zero byte in front (if any) and reached
# the controller as its three bytes.
case $(cat /proc/version) in
*" 2.6.32"*) shifted="7 bytes: [00][03][01][41]" ;;
*) shifted="6 bytes: [03][01][41]" ;;
esac
[ "$(count_log "Read from AppShm $shifted")" -ge 1 ] || fail "no loopback request of $shifted in the ring"
grep -qx "output 030141" "$R/sim1.log" || fail "the controller got no loopback command 030141"
# The whole image ended with its sum word: 0x55 + the words 0x100 + 3i, i < 63, is 0x5638.
grep -qx "output 0304423f3856" "$R/sim1.log" || fail "the controller got no sum word 0x5638"
kill -0 "$DAEMON_PID" 2>/dev/null || fail "the daemon ended"
echo "PASS client requests"
