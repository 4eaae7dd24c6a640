# Shared steps of the API tests: the device tests' steps, plus a controller that is up with its
# rings and the ring client that talks to it.
. "$(dirname "$0")/../device/lib.sh"

# One USB controller and the daemon, up to its receive loop; sets NODE.
start_usb_controller() {
    write_ini 1 "$@"
    sim_start 1
    sim_plug 1 $VENDOR 0x0001 "$KNOWN_NAME" usb-sim-1/input0
    NODE=$SIM_NODE
    start_daemon
    wait_log "Total device nums = 1" 1 30
    wait_log "Entering DevRxLoop" 1 60
}

# ring_client NAME: runs the ring-client script given on standard input, its log in
# $R/NAME.log; fails the test when a command of the script failed.
ring_client() {
    local name=$1
    ring-client --log "$R/$name.log" - 2>"$R/$name.err" || {
        cat "$R/$name.err"
        tail -n 20 "$R/$name.log"
        fail "ring client script '$name' failed"
    }
}

# A background ring client fed through a FIFO on descriptor 8: rc_start NAME, then rc NAME COMMAND..., rc_wait
# NAME TEXT for a line of its log, rc_end NAME (quits it and fails the test on a failed command).
rc_start() {
    local name=$1
    rm -f "/tmp/rc-$name.in"
    mkfifo "/tmp/rc-$name.in"
    ring-client --log "$R/$name.log" <"/tmp/rc-$name.in" 2>"$R/$name.err" &
    eval "RC_PID_$name=$!"
    exec 8>"/tmp/rc-$name.in"
}
rc() {
    shift
    echo "$*" >&8
}
rc_wait() {
    local name=$1 text=$2 limit=$((SECONDS + 30)) pid
    pid=$(eval echo "\$RC_PID_$name")
    until grep -qxF -- "$text" "$R/$name.log" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || { cat "$R/$name.err"; fail "ring client '$name' ended before '$text'"; }
        [ $SECONDS -lt $limit ] || fail "ring client '$name' did not log '$text'"
        sleep 0.05
    done
}
rc_end() {
    local name=$1 pid
    pid=$(eval echo "\$RC_PID_$name")
    echo quit >&8
    exec 8>&-
    wait "$pid" || { cat "$R/$name.err"; fail "ring client '$name' failed"; }
}

# N bytes counting up from SEED, as hex.
pattern() {
    local n=$1 seed=$2 i
    for ((i = 0; i < n; i++)); do printf '%02x' $(((seed + i) % 256)); done
}
zeros() { pattern_of "$1" 00; }
pattern_of() {
    local i
    for ((i = 0; i < $1; i++)); do printf '%s' "$2"; done
}
# The length byte of a packet with N payload bytes.
len() { printf '%02x' $(($1 + 2)); }

# The word size the daemon was built for (the branch value is a long).
daemon_long_bytes() {
    [ "$(od -An -tx1 -j4 -N1 "$B/daemon/Tovinix" | tr -d ' ')" = 02 ] && echo 8 || echo 4
}

# The set-branch request for VALUE and its reply, in the daemon's word size.
branch_request() { printf '03%s003d%02x%s' "$(len "$LONG")" "$1" "$(zeros $((LONG - 1)))"; }
branch_reply() { printf '03%s0036%02x%s' "$(len "$LONG")" "$1" "$(zeros $((LONG - 1)))"; }
# The point packet of a contact: HEADER ID STATE X Y.
point_packet() {
    printf '%02x%02x%02x%02x%02x%02x' "$1" $((0x80 | ($2 << 2) | $3)) $(((2 * $4) & 255)) $(((2 * $4) >> 8)) \
        $(((2 * $5) & 255)) $(((2 * $5) >> 8))
}

# Every event of the multi-touch device in the background until stop_events; OUT gets them.
watch_events() {
    evread --wait 10000 --count 100000 --timeout 120000 "$MULTI" >"$1" &
    WATCH_PID=$!
    wait_line "$1" '^ready$' 15 >/dev/null || fail "no event reader on '$MULTI'"
}
stop_events() {
    kill -TERM "$WATCH_PID" 2>/dev/null
    wait "$WATCH_PID"
}

# Another local user (nobody) as the front end: ring_client_as_other NAME runs the script on
# standard input, its log in /tmp/NAME.log (the results share is root's).
as_other_user() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
ring_client_as_other() {
    local name=$1
    as_other_user ring-client --log "/tmp/$name.log" - 2>"/tmp/$name.err" || {
        cat "/tmp/$name.err"
        tail -n 20 "/tmp/$name.log"
        fail "ring client script '$name' failed"
    }
}
