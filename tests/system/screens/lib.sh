# Shared steps of the screens' guest tests: the calibration tool's steps, and one 4-point run
# through screen-run.
. "$(dirname "$0")/../calibtool/lib.sh"

SCREEN_OUT=$R/screen.out

# cal4p_run FAMILY RESULT X Y X Y X Y X Y: a 4-point run on a controller of that family, touched
# at the raw LL, LR, UR, UL given (in the order the targets are shown), that must end with
# "result: RESULT".
cal4p_run() {
    local family=$1 result=$2 i
    shift 2
    local raw=("$@")
    "$B/tests/tools/screen-run/screen-run" -d 32 -f "$family" Cal </dev/null >"$SCREEN_OUT" 2>&1 &
    SCREEN_PID=$!
    wait_line "$SCREEN_OUT" 'Begin Event Message Loop' 90 >/dev/null || { cat "$SCREEN_OUT"; fail "no calibration window"; }
    for i in 0 2 4 6; do touch_target "${raw[$i]}" "${raw[$((i + 1))]}"; done
    wait "$SCREEN_PID" || { cat "$SCREEN_OUT"; fail "screen-run ended with status $?"; }
    grep -qx "result: $result" "$SCREEN_OUT" || { cat "$SCREEN_OUT"; fail "the run did not end $result"; }
    expect_branch_zero
}
