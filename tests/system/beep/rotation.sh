# Rotation tracking in the daemon against a nested X server that rotates (Xephyr inside Xvfb):
# each rotation sets Orientation by the map and turns the touches on the virtual device, a
# reflected rotation leaves it as it was, and the X server's end leaves the daemon running.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/daemon.sh"

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$R/xvfb.display" >"$R/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_start "$R/xvfb.display" '^[0-9]+$' "$XVFB_PID" Xvfb "$R/xvfb.log"
DISPLAY=:$(cat "$R/xvfb.display") Xephyr -displayfd 3 -nolisten tcp -noxv -noreset -screen 800x600 \
    3>"$R/xephyr.display" >"$R/xephyr.log" 2>&1 &
XEPHYR_PID=$!
wait_start "$R/xephyr.display" '^[0-9]+$' "$XEPHYR_PID" Xephyr "$R/xephyr.log"
export DISPLAY=:$(cat "$R/xephyr.display")

start_controller_with "DetectRotation 1"
wait_log "Screen rotation 1, Orientation 0"
expect_eq "upright" "500 600" "$(tap 500 600)"

# rotate WHAT ROTATION ORIENTATION: xrandr -o WHAT and the daemon's view of it.
rotate() {
    local seen
    seen=$(count_log "Screen rotation $2, Orientation $3")
    xrandr -o $1 || fail "xrandr -o $1"
    wait_log "Screen rotation $2, Orientation $3" $((seen + 1))
}
# Orientation 3: (y, 2046 - x); 2: (2046 - x, 2046 - y); 1: (2046 - y, x).
rotate left 2 3
expect_eq "left" "600 1546" "$(tap 500 600)"
rotate inverted 4 2
expect_eq "inverted" "1546 1446" "$(tap 500 600)"
rotate right 8 1
expect_eq "right" "1446 500" "$(tap 500 600)"
# Turned and mirrored (RR_Rotate_180 | RR_Reflect_X): not in the map, Orientation stays 1.
rotate "inverted -x" 20 1
expect_eq "reflected" "1246 700" "$(tap 700 800)"
rotate normal 1 0
expect_eq "normal" "500 600" "$(tap 500 600)"

# The X server goes: the device stops tracking, the daemon and the touches go on.
kill "$XEPHYR_PID"
wait "$XEPHYR_PID" 2>/dev/null
wait_log "X display lost: rotation tracking ends for [$SIM_NODE]"
kill -0 "$DAEMON_PID" || fail "the daemon ended with the X server"
expect_eq "after the X server" "900 1000" "$(tap 900 1000)"
kill -0 "$DAEMON_PID" || fail "the daemon ended"
stop_daemon
kill "$XVFB_PID"
echo "PASS rotation"
