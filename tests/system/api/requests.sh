# Every daemon request answered with its exact bytes; the requests that must stay unanswered
# stay so and change nothing. "Unanswered" shows without waiting: the next request's reply is
# the next packet in the ring.
. "$(dirname "$0")/lib.sh"

L=$(daemon_long_bytes)
VERSION=03160030$(printf '2.2.1506' | od -An -tx1 | tr -d ' \n')$(zeros 12)
CAL=6600660099076600660099079907990
CAL=${CAL}7
LINZ=$CAL$(zeros 100)
EDGE=6400000064000000640000006400000000000000
RCLICK=010000000a000000dc050000
HOLD=010000000a000000
RECT=0000000000000000ff07000000000000ff070000
BEEP=00000000e8030000c8000000
UNKNOWN=$(printf 'UNKNOWN' | od -An -tx1 | tr -d ' \n')

start_usb_controller
# A request on its own: taken by the daemon before the next one is written.
send_alone() { echo "send $1"; echo wait-taken; }
{
    echo attach
    # Gets with the defaults.
    echo "request 03020030 $VERSION"
    echo "request 03020032 03120031$CAL"
    echo "request 03020034 03760032$LINZ"
    echo "request 03020036 03160033$EDGE"
    echo "request 03020038 030e0034$RCLICK"
    echo "request 0302003b 030a0035$HOLD"
    echo "request 0302003c 03$(len "$L")0036$(zeros "$L")"
    echo "request 0302003f 03160037$RECT"
    echo "request 03020045 0306003c04000000"
    echo "request 03020046 0303003d00"
    echo "request 03020048 030e003e$BEEP"
    echo "request 03020049 03090040$UNKNOWN"
    echo "request 0302004a 03090041$UNKNOWN"
    echo "request 0302004b 03090042$UNKNOWN"
    echo "request 0303004d00 0323004400${CAL}$(zeros 16)"
    echo "request 0303004d02 03230044020000${CAL}$(zeros 14)"
    echo "request 0303004d03 0323004403$(zeros 30)4d40"
    echo "request 03020043 0302003b"
    echo "request 0302004e 03020045"
    # Gets are answered whatever their length.
    echo "request 03050046010203 0303003d00"

    # Set requests: one byte short or long is refused and changes nothing; the exact length
    # stores the record and answers it.
    set_case() {  # SET GET REPLY SIZE DEFAULT SEED
        local set=$1 get=$2 reply=$3 size=$4 default=$5 seed=$6 value
        value=$(pattern "$size" "$seed")
        send_alone "03$(len $((size - 1)))00$set$(pattern $((size - 1)) "$seed")"
        send_alone "03$(len $((size + 1)))00$set$(pattern $((size + 1)) "$seed")"
        echo "request 030200$get 03$(len "$size")00$reply$default"
        echo "request 03$(len "$size")00$set$value 03$(len "$size")00$reply$value"
        echo "request 030200$get 03$(len "$size")00$reply$value"
    }
    set_case 31 32 31 16 "$CAL" 16
    set_case 33 34 32 116 "$LINZ" 40
    set_case 35 36 33 20 "$EDGE" 1
    set_case 37 38 34 12 "$RCLICK" 2
    set_case 39 3b 35 8 "$HOLD" 3
    set_case 40 3f 37 20 "$RECT" 4
    set_case 47 48 3e 12 "$BEEP" 0
    # The branch value: the other word size's request is refused; 0 keeps the points where they go.
    send_alone "03$(len $((12 - L)))003d$(zeros $((12 - L)))"
    echo "request 03$(len "$L")003d$(zeros "$L") 03$(len "$L")0036$(zeros "$L")"
    # Report mode: the low byte of the 32-bit value.
    send_alone "0305004404010000"
    echo "request 03020045 0306003c04000000"
    echo "request 0306004403ffffff 0306003c03000000"
    echo "request 0306004404000000 0306003c04000000"

    # EEPROM blocks: block 0 changes words 0 to 15 and nothing else; block 4 gets no answer.
    send_alone "0323004c04$(pattern 32 9)"
    send_alone "0303004d04"
    echo "request 0323004c00$(pattern 32 9) 0303004300"
    echo "request 0303004d00 0323004400$(pattern 32 9)"
    echo "request 0303004d03 0323004403$(zeros 30)4d40"

    # No handler: nothing answered.
    for c in 3a 3e 41 42 4f 2f 7f; do send_alone "030200$c"; done
    echo "request 03020046 0303003d00"
    # A daemon command shorter than its command character is ignored.
    send_alone "030100"
    echo "request 03020046 0303003d00"

    # Assembly: a request split over two passes is answered once; the length byte 0 leaves the
    # length to the next byte; a second request in the same pass is dropped; a serial header is
    # echoed; an overlong length byte is refused.
    echo "send 0302"
    echo "wait-taken"
    send_alone "0046"
    echo "expect 0303003d00"
    echo "request 0300020046 0303003d00"
    echo "request 0302004603020030 0303003d00"
    echo "request 0a020046 0a03003d00"
    send_alone "03c8$(pattern 60 65)"
    echo "request 03020046 0303003d00"
    echo "request 03020030 $VERSION"
    echo "say requests done"
} >"$R/requests.script"
ring_client requests <"$R/requests.script"

# 70 bytes at once: one pass takes 64, the next the other 6 (a '0' request of length 68).
{
    echo attach
    echo "request 03440030$(zeros 66) 03160030${VERSION#03160030}"
} | ring_client seventy
grep -q "Read from AppShm 64 bytes: \[03\]\[44\]\[00\]\[30\]" "$DAEMON_LOG" || fail "no pass of 64 bytes"
awk '/Read from AppShm 64 bytes: \[03\]\[44\]/ { seen = 1; next } seen && /Read from AppShm/ { print; exit }' "$DAEMON_LOG" |
    grep -q "Read from AppShm 6 bytes: \[00\]\[00\]\[00\]\[00\]\[00\]\[00\]" || fail "the next pass did not take the other 6 bytes"

# A controller command: the zero byte in front is skipped and the controller gets exactly
# length + 2 bytes, not the padding behind.
{
    echo attach
    echo "send 000304360102030000000000"
    echo "wait-taken"
    echo "request 03020046 0303003d00"
} | ring_client passthrough
wait_sim 1 "output 030436010203" 1
grep -x "output 030436010203" "$R/sim1.log" >/dev/null || fail "the controller got more or fewer bytes: $(grep output "$R/sim1.log" | tail -n 3)"
wait_log "Pass to device 6 bytes: [00][03][04][36][01][02][03][00][00][00][00][00]"

kill -0 "$DAEMON_PID" 2>/dev/null || fail "the daemon ended"
echo "PASS requests"
