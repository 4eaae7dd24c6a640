# A 4-point run whose store fails at the controller write, end to end: the real daemon, a
# simulated USB controller that does not take the write of EEPROM word 20 (so words 0 to 19
# already hold the new corners) and an X server in the guest. The run ends terminated, its log
# names the step, and the daemon's image, its parameter file and the controller's own EEPROM
# hold what they held before the run.
. "$(dirname "$0")/lib.sh"

RAW=(420 360 1690 240 1810 1660 290 1760)  # LL, LR, UR, UL as a skewed panel reports them

start_all
# The parameter file as a take-over before the run leaves it.
printf 'attach\nrequest 03020043 0302003b\n' | ring sync
limit=$((SECONDS + 20))
until [ -s $PARAM ]; do
    [ $SECONDS -lt $limit ] || fail "no $PARAM after the take-over"
    sleep 0.1
done
cp $PARAM "$R/param.before"
# shellcheck disable=SC2086
BEFORE=$(image_of $DEFAULT_CORNERS $(printf '0 %.0s' $(seq 25)) $DEFAULT_CORNERS)

# daemon_image_is HEX and controller_eeprom_is HEX, through the daemon's rings.
daemon_image_is() {
    local b
    {
        echo attach
        for b in 0 1 2 3; do echo "request 0303004d0$b 032300440$b${1:$((b * 64)):64}"; done
    } | ring "image$2"
}
controller_eeprom_is() {
    local w
    {
        echo attach
        for w in $(seq 0 63); do
            echo "send 030243$(printf %02x "$w")"
            echo "until 030443$(printf %02x "$w")${1:$((w * 4)):4}"
        done
    } | ring "ceeprom$2"
}
daemon_image_is "$BEFORE" .before
controller_eeprom_is "$BEFORE" .before

sim 1 "refuse-write 20 3"  # the client asks three times
cal4p_run 1 terminated "${RAW[@]}"
grep -qF "<CCal4P> Store failed at the controller write ('B')" "$SCREEN_OUT" ||
    { cat "$SCREEN_OUT"; fail "the log does not name the failed step"; }
grep -qF "<CCal4P> The image read before is back" "$SCREEN_OUT" || { cat "$SCREEN_OUT"; fail "nothing put back"; }

daemon_image_is "$BEFORE" .after
controller_eeprom_is "$BEFORE" .after
cmp "$R/param.before" $PARAM || fail "$PARAM changed"
kill -0 "$DAEMON_PID" 2>/dev/null || fail "the daemon ended"
echo "PASS screens 4-point store refused by the controller"
