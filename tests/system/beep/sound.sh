# The sound-card beep as the loopback card's capture side records it, and the error text when
# the guest has no sound card.
. "$(dirname "$0")/lib.sh"

# Capture 2 s, enough for the beep and the silence around it, into the guest's memory; -v
# reports the set-up once the capture runs.
arecord -v -D hw:0,1 -f S16_LE -c 2 -r 44100 --period-size=256 --buffer-size=8192 -t raw -d 2 \
    /tmp/capture.raw 2>"$R/arecord.err" &
recorder=$!
wait_line "$R/arecord.err" 'Hardware PCM card 0' >/dev/null || fail "arecord did not start"
out=$("$PROBE" alsa 2>&1) || fail "probe failed: $out"
grep -q "Start to play ALSA Beep" <<<"$out" && grep -q "Send ALSA Beep done" <<<"$out" ||
    fail "no whole beep: $out"
grep -q "Error" <<<"$out" && fail "the card refused the beep: $out"
underruns=$(grep -c "SND underrun" <<<"$out")
[ "$underruns" -eq "$(grep -c "Buffer Underrun" <<<"$out")" ] || fail "underrun texts differ: $out"
wait "$recorder" || fail "arecord failed: $(cat "$R/arecord.err")"
python3 "$TOVINIX_SRC/tests/system/beep/check_capture.py" /tmp/capture.raw "$underruns" ||
    fail "wrong capture; the player said: $out"

# No sound card: the open fails and the beep is given up.
out=$(unshare --mount sh -c 'mount -t tmpfs none /dev/snd && exec "$0" alsa' "$PROBE" 2>&1)
grep -qxF "Error opening PCM device plughw:0,0" <<<"$out" || fail "no open error: $out"
grep -q "Send ALSA Beep done" <<<"$out" && fail "a beep without a card: $out"
echo "PASS sound"
