# Shared steps of the serial controller tests (sourced by each job; runs in the test guest as
# root). Builds on the device tests' helpers; the daemon probes only the simulator's link.
. "$(dirname "$0")/../guest/lib.sh"
. "$(dirname "$0")/../device/lib.sh"

PORT=/dev/ttyS1
SERIAL_LOG=$R/serial.log
SINGLE="VexiloTouch Virtual Device for Single"
MULTI="VexiloTouch Virtual Device for Multi"

# The device tests' settings file with BaudRate BAUD (the later line wins) and the one serial
# path PORT in place of the default scan.
write_serial_ini() {  # NUMS BAUD [Key value...]
    local nums=$1 baud=$2
    shift 2
    write_ini "$nums" "BaudRate $baud" "$@"
    sed -i "s|^SerialPath default\$|SerialPath $PORT|" /etc/TovinixL.ini
    grep -qxF "SerialPath $PORT" /etc/TovinixL.ini || fail "no SerialPath line in the settings file"
}

# serial_start MODE BAUD [LINK LOG]: the simulated controller on a pty linked as PORT (or
# LINK), fed through a FIFO on descriptor 9 (commands: serial ...).
serial_start() {
    local link=${3:-$PORT} log=${4:-$SERIAL_LOG}
    rm -f /tmp/serial.in
    mkfifo /tmp/serial.in
    serial-sim --mode "$1" --baud "$2" --link "$link" --log "$log" </tmp/serial.in &
    SERIAL_PID=$!
    exec 9>/tmp/serial.in
    local limit=$((SECONDS + 20))
    until [ -L "$link" ] && grep -q '^started ' "$log" 2>/dev/null; do
        [ $SECONDS -lt $limit ] || fail "the serial simulator did not start"
        sleep 0.05
    done
}
serial() { echo "$*" >&9; }
serial_count() { local n; n=$(grep -c -- "$1" "$SERIAL_LOG" 2>/dev/null); echo "${n:-0}"; }
wait_serial() {  # TEXT [COUNT]
    local want=${2:-1} limit=$((SECONDS + 30))
    while [ "$(serial_count "$1")" -lt "$want" ]; do
        [ $SECONDS -lt $limit ] || { tail -n 30 "$SERIAL_LOG"; fail "the simulator did not log '$1' (x$want)"; }
        sleep 0.05
    done
}
# The frames the simulator received after its N-th answered challenge, one hex frame a line.
frames_after_answer() {
    awk -v n="$1" '/^sent 0a0531/ { seen++ ; next } seen >= n && /^frame / { print $2 }' "$SERIAL_LOG"
}

# Line number of the first daemon line after line AFTER that holds TEXT (0: none).
log_line_after() { awk -v after="$1" -v text="$2" 'NR > after && index($0, text) { print NR; found = 1; exit }
    END { if (!found) print 0 }' "$DAEMON_LOG"; }
expect_order() {  # TEXT... : each appears after the line of the one before
    local last=0 text at
    for text in "$@"; do
        at=$(log_line_after "$last" "$text")
        [ "$at" -gt 0 ] || fail "no '$text' after line $last"
        last=$at
    done
}
