# The sound-card beep as the loopback card's capture side records it, and the error text when
# the guest has no sound card.
. "$(dirname "$0")/lib.sh"

start_capture
out=$("$PROBE" alsa 2>&1) || fail "probe failed: $out"
check_capture "$out"

# No sound card: the open fails and the beep is given up.
out=$(unshare --mount sh -c 'mount -t tmpfs none /dev/snd && exec "$0" alsa' "$PROBE" 2>&1)
grep -qxF "Error opening PCM device plughw:0,0" <<<"$out" || fail "no open error: $out"
grep -q "Send ALSA Beep done" <<<"$out" && fail "a beep without a card: $out"
echo "PASS sound"
