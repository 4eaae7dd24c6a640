# Shared steps of the calibration tool's guest tests: the real daemon with one simulated USB
# controller (touch report 4, series 0, so its points reach a front end raw), an X server in
# the guest, Pivane on it, and the image and parameter file read back afterwards.
. "$(dirname "${BASH_SOURCE[0]}")/../storage/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../pipeline/lib.sh"

PARAM=/etc/Tovinix0.param
PIVANE_OUT=$R/pivane.out
SAMPLES=80  # per target: 25 are skipped and 50 averaged before the lift-off counts
GRID=(102 512 1024 1536 1945)

# The daemon with controller 1, no parameter file yet, and an X server (DISPLAY) beside it:
# start_all [TYPE MODEL] (the controller's names).
start_all() {
    clean_etc
    write_ini 1
    plug_answering 1 usb-sim-1/input0 "$@"
    start_daemon
    wait_log "Entering DevRxLoop" 1 60
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$R/xvfb.display" >"$R/xvfb.log" 2>&1 &
    local display
    display=$(wait_line "$R/xvfb.display" '^[0-9]+$' 30) || fail "no Xvfb"
    export DISPLAY=:$display
}

# pivane_start WORDS...: Pivane with the screens' log lines, until its window takes touches.
pivane_start() {
    "$B/calibtool/Pivane" -d 32 -p 1 "$@" </dev/null >"$PIVANE_OUT" 2>&1 &
    PIVANE_PID=$!
    wait_line "$PIVANE_OUT" 'Begin Event Message Loop' 90 >/dev/null || fail "no calibration window"
}

# pivane_end: waits for Pivane to end; its exit status in PIVANE_STATUS.
pivane_end() {
    PIVANE_STATUS=0
    wait "$PIVANE_PID" || PIVANE_STATUS=$?
    PIVANE_PID=
}

# touch_at X Y [SAMPLES]: one touch of the first contact at raw X, Y, paced like a
# controller's reports, then its lift-off.
touch_at() {
    local report i n=${3:-$SAMPLES}
    report=$(touch_report 0 1 "$1" "$2")
    for ((i = 0; i < n; i++)); do
        sim 1 "input $report"
        sim 1 "sleep 5"
    done
    sim 1 "input $(touch_report 0 0 "$1" "$2")"
}

# touch_target X Y: a touch at one target of a calibration screen; returns once the screen has
# shown its next target or ended its run, so that on a slow guest the next touch's reports never
# overrun this one's in the ring. The screen's output and process are Pivane's unless
# SCREEN_OUT and SCREEN_PID name another program's.
touch_target() {
    local out=${SCREEN_OUT:-$PIVANE_OUT} pid=${SCREEN_PID:-$PIVANE_PID} shown limit=$((SECONDS + 60))
    shown=$(grep -c 'Show Next Point::' "$out")
    touch_at "$1" "$2"
    until [ "$(grep -c 'Show Next Point::' "$out")" -gt "$shown" ] ||
        grep -qE '^(Calibration is|result: )' "$out" || ! kill -0 "$pid" 2>/dev/null; do
        [ $SECONDS -lt $limit ] || { cat "$out"; fail "the screen did not take the touch at $1, $2"; }
        sleep 0.05
    done
}

# expect_result TEXT: the tool ended by itself with status 0 and printed TEXT as its result.
expect_result() {
    pivane_end
    [ "$PIVANE_STATUS" = 0 ] || { cat "$PIVANE_OUT"; fail "Pivane ended with status $PIVANE_STATUS"; }
    grep -qxF "$1" "$PIVANE_OUT" || { cat "$PIVANE_OUT"; fail "no result line '$1'"; }
}

# image_of WORD...: the 63 words given (the rest 0) and their sum word, as little-endian hex.
image_of() {
    local words=("$@") sum=0x55 w
    while [ ${#words[@]} -lt 63 ]; do words+=(0); done
    for w in "${words[@]}"; do sum=$(((sum + w) & 0xFFFF)); done
    words_hex "${words[@]}" "$sum"
}

# expect_image HEX: the daemon's image, block by block through its rings, is HEX, and the
# parameter file it rewrote holds it (with the calibration of words 0-7 for this controller).
expect_image() {
    local hex=$1 b
    {
        echo attach
        for b in 0 1 2 3; do echo "request 0303004d0$b 032300440$b${hex:$((b * 64)):64}"; done
    } | ring image
    local limit=$((SECONDS + 20))
    until [ -f $PARAM ] && [ "$(file_hex $PARAM 380 128)" = "$hex" ]; do
        [ $SECONDS -lt $limit ] || fail "$PARAM does not hold the image: $(file_hex $PARAM 380 128 2>/dev/null)"
        sleep 0.1
    done
    expect_eq "calibration block" "${hex:0:32}" "$(file_hex $PARAM 208 16)"
}

# expect_branch_zero: the daemon's branch value is 0 again (its width is the build's long).
expect_branch_zero() {
    local bytes=$(($(getconf LONG_BIT) / 8))
    printf 'attach\nrequest 0302003c 03%02x0036%s\n' $((bytes + 2)) "$(printf '00%.0s' $(seq $bytes))" | ring branch
}
