"""check_capture.py RAW UNDERRUNS: the loopback's capture (S16_LE, 2 channels) holds one
sound-card beep, the sawtooth (i mod 64) * 512 - 5000 in both channels, 4 x 256 frames.

The loopback card moves its data on the kernel's tick (4 ms here), so it cannot keep the
beep's 512-frame buffer fed: the player meets an underrun after its first 512 frames and
writes again, and at each stop the card copies up to its next tick, a few frames more of what
its buffer held, or silence; what the card held when it ran dry may be lost, more of it the
slower the player (a sanitizer build under emulation). So with underruns the capture holds the
first 512 frames exact and then only teeth of the same sawtooth (each frame the next of the one
before, or a new tooth's start) between stretches of silence, with sawtooth frames after the
first 512: the player wrote again after the underrun. Exits 1 when it is not so."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
underruns = int(sys.argv[2])
frames = [struct.unpack_from("<hh", data, i) for i in range(0, len(data) - 3, 4)]
loud = [i for i, f in enumerate(frames) if f != (0, 0)]
if not loud:
    print("capture: silence only")
    sys.exit(1)
tone = frames[loud[0]:loud[-1] + 1]
sawtooth = [((i % 64) * 512 - 5000,) * 2 for i in range(1024)]
print("capture: %d frames, tone %d frames long, %d underruns" % (len(frames), len(tone), underruns))


silence = (0, 0)


def follows(before, after):
    if silence in (before, after):
        return True
    return after in (sawtooth[0], (before[0] + 512,) * 2) and after in sawtooth[:64]


# The card can run dry without the player seeing an underrun (the capture side keeps its own
# time), so the exact tone is the rule and the torn one the most that may happen.
ok = tone == sawtooth or (tone[:512] == sawtooth[:512] and len([f for f in tone if f != silence]) > 512 and
                          all(follows(a, b) for a, b in zip(tone, tone[1:])))
if not ok:
    breaks = [i + 1 for i, (a, b) in enumerate(zip(tone, tone[1:])) if not follows(a, b)]
    print("not the beep: breaks at %s: %s" % (breaks[:5], [tone[i - 1:i + 2] for i in breaks[:3]]))
sys.exit(0 if ok else 1)
