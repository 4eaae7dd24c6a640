# The daemon's device threads as /proc shows them (source after lib.sh; needs DAEMON_PID).

# The number of poll in the system call table of the daemon's build (i386 for the 32-bit one).
if [ "$(od -An -tx1 -j4 -N1 "$B/daemon/Tovinix" | tr -d ' ')" = 02 ]; then POLL_NR=7; else POLL_NR=168; fi

# The timeout in ms of the poll thread TID is blocked in; nothing while it is anywhere else.
poll_timeout() {
    local call
    read -r -a call <"/proc/$DAEMON_PID/task/$1/syscall" 2>/dev/null || return 0
    [ "${call[0]:-}" = "$POLL_NR" ] && echo $((call[3]))
    return 0
}

# The daemon's threads but its main one, one a line.
other_tids() {
    local task
    for task in /proc/"$DAEMON_PID"/task/*; do
        [ "${task##*/}" = "$DAEMON_PID" ] || echo "${task##*/}"
    done
}

# The device threads: the threads that wait in poll (COUNT of them), one a line.
device_tids() {
    local want=$1 limit=$((SECONDS + 30)) tid found
    while :; do
        found=()
        for tid in $(other_tids); do [ -n "$(poll_timeout "$tid")" ] && found+=("$tid"); done
        [ "${#found[@]}" -eq "$want" ] && break
        [ $SECONDS -lt $limit ] || fail "expected $want device thread(s) in poll, found ${#found[@]}"
        sleep 0.05
    done
    printf '%s\n' "${found[@]}"
}

# Voluntary context switches so far of the task whose status file is FILE: one per wake-up
# from a wait; of the daemon's thread TID.
wakeups_in() { awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "$1"; }
wakeups() { wakeups_in "/proc/$DAEMON_PID/task/$1/status"; }

# wait_rx_wait TID MS: waits until thread TID is seen blocked in a poll of MS ms, then requires
# the next ten polls it is seen in to be of MS too. A poll counts once: samples between two of
# the thread's wake-ups see the same one.
wait_rx_wait() {
    local tid=$1 want=$2 seen=0 got woke counted=none last=none limit=$((SECONDS + 30))
    while [ "$seen" -lt 10 ]; do
        got=$(poll_timeout "$tid")
        if [ "$got" = "$want" ]; then
            woke=$(wakeups "$tid")
            [ "$woke" = "$counted" ] || seen=$((seen + 1))
            counted=$woke
        elif [ -n "$got" ]; then
            [ "$seen" -eq 0 ] || fail "thread $tid waited $want ms, then $got ms"
            last=$got
        fi
        [ $SECONDS -lt $limit ] || fail "thread $tid not seen in a poll of $want ms (last seen: $last)"
    done
}
