# Another local user scribbles on the world-writable manager table: the daemon puts its header,
# its entry and the count back within a scan cycle, and a front end finds the controller again.
. "$(dirname "$0")/lib.sh"

VERSION=03160030$(printf '2.2.1506' | od -An -tx1 | tr -d ' \n')$(zeros 12)
start_usb_controller
entry=$(entry_of "$NODE")
[ -n "$entry" ] || fail "no entry for $NODE: $(table_dump)"
healthy=$(table_dump)
table_heals() { [ "$(table_dump)" = "$healthy" ]; }
wait_heals() {  # what
    local limit=$((SECONDS + 20))
    until table_heals; do
        [ $SECONDS -lt $limit ] || fail "$1: the table stays scribbled: $(table_dump)"
        sleep 0.1
    done
}
le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
at_entry() { echo $((32 + 84 * $1 + ${2:-0})); }
free=$(((entry + 1) % 10))

as_other_user shm-poke 20111005 "$(at_entry "$entry")" "$(zeros 84)" || fail "the table is not writable to others"
as_other_user shm-poke 20111005 28 "$(le32 0)"
wait_heals "entry and count zeroed"
as_other_user shm-poke 20111005 "$(at_entry "$entry" 76)" "$(le32 4242)"
wait_heals "ring key changed"
as_other_user shm-poke 20111005 20 "$(le32 1)$(le32 0)"
wait_heals "pid and check word changed"
as_other_user shm-poke 20111005 "$(at_entry "$free" 68)" "$(le32 5000)$(le32 524)$(le32 5008)$(le32 524)"
as_other_user shm-poke 20111005 "$(at_entry "$free")" "$(printf '/x' | od -An -tx1 | tr -d ' \n')00"
wait_heals "a made-up entry"

# The front end that starts now finds the controller and is answered.
echo "attach path=$NODE wait=5000
request 03020030 $VERSION" | ring_client_as_other after
grep -q "Manager table repaired" "$DAEMON_LOG" || fail "the repairs are not logged"
stop_daemon
echo "PASS table heal"
