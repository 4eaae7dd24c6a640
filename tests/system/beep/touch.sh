# The touch beep in the daemon, one settings case per guest (the argument): touches and
# releases of contact 0 from a simulated controller, the console tones as an input device
# receives them from the guest's VT, the sound card's beep as its loopback records it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/daemon.sh"

tones_started() { grep -c '^tone [1-9]' "$R/tones.out"; }
expect_log_count() {  # TEXT COUNT
    expect_eq "lines '$1'" "$2" "$(count_log "$1")"
}
# release_logged N: contact 0's writer has handed on its Nth release, so every beep before it
# has sounded.
release_logged() { wait_log "Send SLOT Multi Event ID[0], state[0]" "$1"; }

start_listener
case "$1" in
touch)  # one tone per touch of contact 0 at the default 1000 Hz, 200 ms
    start_controller_with "BeepState 1" "BeepDevice 1"
    expect_eq "first tap" "500 600" "$(tap 500 600)"
    wait_tones 2
    on=$(tones_since 0 | sed -n 1p) off=$(tones_since 0 | sed -n 2p)
    expect_eq "tone" "tone 1000" "${on% at *}"
    expect_eq "silence" "tone 0" "${off% at *}"
    [ $((${off##* at } - ${on##* at })) -ge 195 ] || fail "the tone was cut short: $on, $off"
    wait_log "Beep finish"
    # A moving contact 0 and a second contact beep no more.
    touch 0 1 700 800
    touch 0 1 720 800
    touch 1 1 1500 1500
    touch 1 0 1500 1500
    touch 0 0 720 800
    release_logged 2
    wait_tones 4
    expect_eq "tones started" 2 "$(tones_started)"
    expect_log_count "Send Beep on Touch" 2
    expect_log_count "Send Beep on Release" 0
    ;;
release)  # BeepState bit 1: a tone at the release only
    start_controller_with "BeepState 2" "BeepDevice 1" "BeepFreq 3000" "BeepLen 50"
    touch 0 1 500 600
    wait_log "Send SLOT Multi Event ID[0], state[1]"
    touch 0 0 500 600
    release_logged 1
    wait_log "Send Beep on Release"
    wait_tones 2
    expect_eq "release tone" "tone 3005" "$(tones_since 0 | sed -n 1p | sed 's/ at .*//')"
    expect_eq "tones started" 1 "$(tones_started)"
    expect_log_count "Send Beep on Touch" 0
    ;;
silent)  # BeepState 0: no decision, nothing sounds on either device
    start_controller_with "BeepState 0" "BeepDevice 3"
    expect_eq "tap" "500 600" "$(tap 500 600)"
    expect_eq "tap" "700 800" "$(tap 700 800)"
    expect_log_count "Send Beep on" 0
    expect_log_count "Start to play ALSA Beep" 0
    expect_eq "tones" 0 "$(tone_count)"
    ;;
nodevice)  # BeepDevice 0: the decisions are made and logged, nothing sounds
    start_controller_with "BeepState 3" "BeepDevice 0"
    expect_eq "tap" "500 600" "$(tap 500 600)"
    wait_log "Send Beep on Release"
    expect_log_count "Send Beep on Touch" 1
    expect_log_count "Start to play ALSA Beep" 0
    expect_log_count "/dev/console" 0
    expect_eq "tones" 0 "$(tone_count)"
    ;;
card)  # BeepDevice 3: the sound card's beep, then the console tone
    start_controller_with "BeepState 1" "BeepDevice 3"
    start_capture
    expect_eq "tap" "500 600" "$(tap 500 600)"
    wait_log "Send Beep on Touch"
    wait_tones 2
    check_capture "$(cat "$DAEMON_LOG")"
    first=$(grep -n -m1 "Start to play ALSA Beep" "$DAEMON_LOG" | cut -d: -f1)
    done=$(grep -n -m1 "Send ALSA Beep done" "$DAEMON_LOG" | cut -d: -f1)
    decided=$(grep -n -m1 "Send Beep on Touch" "$DAEMON_LOG" | cut -d: -f1)
    [ "$first" -lt "$done" ] && [ "$done" -lt "$decided" ] || fail "card beep out of order"
    ;;
nocard)  # no sound card: the error text, and the touch still reaches the virtual devices
    NO_SOUND_CARD=1 start_controller_with "BeepState 1" "BeepDevice 2"
    expect_eq "tap" "500 600" "$(tap 500 600)"
    wait_log "Error opening PCM device plughw:0,0"
    expect_eq "tap" "700 800" "$(tap 700 800)"
    expect_log_count "Error opening PCM device plughw:0,0" 2
    expect_log_count "Send ALSA Beep done" 0
    ;;
*) fail "unknown case '$1'" ;;
esac
kill -0 "$DAEMON_PID" || fail "the daemon ended"
stop_daemon
kill "$LISTENER"
echo "PASS touch $1"
