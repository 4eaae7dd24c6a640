# A controller that never stops talking does not hold up its set-up: the flush of the port ends
# on its own and the receive loop starts while input keeps coming.
. "$(dirname "$0")/lib.sh"

write_ini 1
sim_start 1
sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
REPORT=03$(printf '00%.0s' $(seq 1 63))
BATCH=$(printf "input $REPORT\n%.0s" $(seq 1 200))
while :; do echo "$BATCH"; done >&11 &
PUMP=$!
trap 'kill $PUMP 2>/dev/null' EXIT
start_daemon
wait_log "Entering DevCleanPortData"
wait_log "Entering DevRxLoop" 1 30
echo "PASS flush"
