"""check_capture.py RAW UNDERRUNS: the loopback's capture (S16_LE, 2 channels) holds one
sound-card beep, the sawtooth (i mod 64) * 512 - 5000 in both channels, 4 x 256 frames: the
card's beep has this fixed length whatever BeepLength asks of the console tone.

The loopback card moves its data on the kernel's tick (4 ms here), so it cannot keep the
beep's 512-frame buffer fed: the player meets an underrun after its first 512 frames and
writes again, and at each stop the card copies up to its next tick, a few frames more of what
its buffer held, or silence; what the card held when it ran dry may be lost, more of it the
slower the player (a sanitizer build under emulation). So with underruns the capture holds the
first tooth exact and then only teeth of the same sawtooth (each frame the next of the one
before, or a new tooth's start) between stretches of silence, with frames skipped at an
underrun.

The length is checked by the sawtooth frames the capture holds, which a cut beep (one that
stops after its first buffer, say) falls short of and a torn one does not: without an
underrun the card loses less than half a period, and at each underrun at most a period more,
as silence or as frames skipped (a break in the teeth, one at most per underrun). Old frames
it copies at a stop only add to the count, and it may stop without the player seeing an
underrun, so the count has no upper bound. Exits 1 when it is not so."""
import struct
import sys

BEEP = 4 * 256  # frames the player writes
PERIOD = 256    # frames of one of the card's two periods
TOOTH = 64

data = open(sys.argv[1], "rb").read()
underruns = int(sys.argv[2])
frames = [struct.unpack_from("<hh", data, i) for i in range(0, len(data) - 3, 4)]
silence = (0, 0)
loud = [i for i, f in enumerate(frames) if f != silence]
if not loud:
    print("capture: silence only")
    sys.exit(1)
tone = frames[loud[0]:loud[-1] + 1]
sounding = len(loud)
sawtooth = [((i % TOOTH) * 512 - 5000,) * 2 for i in range(TOOTH)]
print("capture: %d frames, tone %d frames long, %d of them sounding, %d underruns" %
      (len(frames), len(tone), sounding, underruns))


def follows(before, after):
    if silence in (before, after):
        return True
    return after in (sawtooth[0], (before[0] + 512,) * 2) and after in sawtooth


ok = True
# The card can run dry without the player seeing an underrun (the capture side keeps its own
# time), so the rules hold whether or not the player saw one.
if tone[:TOOTH] != sawtooth:
    print("not the beep: it does not start with a whole tooth: %s" % tone[:4])
    ok = False
breaks = [i + 1 for i, (a, b) in enumerate(zip(tone, tone[1:])) if not follows(a, b)]
if len(breaks) > underruns:
    print("not the beep: breaks at %s: %s" % (breaks[:5], [tone[i - 1:i + 2] for i in breaks[:3]]))
    ok = False
least = BEEP - PERIOD // 2 - PERIOD * underruns
if sounding < least:
    print("the beep was cut: %d sawtooth frames of %d, at least %d with %d underruns" %
          (sounding, BEEP, least, underruns))
    ok = False
sys.exit(0 if ok else 1)
