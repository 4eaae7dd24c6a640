# A hostile front end: ring indices out of range, sizes changed, an overlong length byte and
# random byte streams. The daemon never reads or writes outside a ring (run it under ASan),
# stays up, and answers the next good request.
. "$(dirname "$0")/lib.sh"

VERSION=03160030$(printf '2.2.1506' | od -An -tx1 | tr -d ' \n')$(zeros 12)
start_usb_controller
rc_start h
rc h attach
rc h "request 03020046 0303003d00"

rc h "send 03020046"
rc h "poke a2d write 600"
wait_log "Ring write index 600 out of range: the ring counts as empty"
rc h "poke a2d write -3"
rc h "poke a2d size 0"
rc h resync
rc h "request 03020046 0303003d00"

rc h "poke d2a read 100000"
rc h "send 03020046"
wait_log "Ring read index 100000 out of range: the ring counts as full"
rc h "poke d2a size -1"
rc h resync
rc h "request 03020046 0303003d00"

# A length byte beyond any packet, then bytes that start none.
rc h "send 03c8$(pattern_of 120 41)"
rc h wait-taken
rc h "request 03020046 0303003d00"

for i in $(seq 1 40); do
    rc h "send $(head -c 300 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    rc h wait-taken
    rc h drain
done
# Whatever packet the garbage left open ends within 128 bytes of 01 (never a header).
rc h "send $(pattern_of 130 01)"
rc h wait-taken
rc h drain
rc h "send 03020030"
rc h "until $VERSION 10000"
rc h say survived
rc_wait h survived
rc_end h
kill -0 "$DAEMON_PID" 2>/dev/null || fail "the daemon ended"
[ "$(count_log "Ring write index 600 out of range")" = 1 ] || fail "a spell of bad indices is logged once"
echo "PASS hostile"
