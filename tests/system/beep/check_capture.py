"""check_capture.py TAP CAPTURE: one sound-card beep, as the player wrote it (TAP: every frame
the card took, S16_LE, 2 channels) and as the loopback's capture side recorded it (CAPTURE,
the same format).

The tap must hold the beep exactly: the sawtooth (i mod 64) * 512 - 5000 in both channels,
4 x 256 frames, whatever BeepLength asks of the console tone, and whatever the card made the
player write again.

The capture shows that the card played it. The loopback moves the data on the guest's clock
tick, and an emulated guest on a loaded machine misses ticks, so the card runs dry now and
then and plays silence, frames its buffer still held, or loses some, more of them the more
ticks it missed and whether or not the player saw an underrun: how many frames the capture
holds says nothing. What the card never does is make up other values: the capture holds the
sawtooth in both channels and silence only, and starts with the beep's first whole tooth.
Exits 1 when it is not so."""
import struct
import sys

BEEP = 4 * 256  # frames the player writes
TOOTH = 64


def frames_of(path):
    data = open(path, "rb").read()
    return [struct.unpack_from("<hh", data, i) for i in range(0, len(data) - 3, 4)]


sawtooth = [((i % TOOTH) * 512 - 5000,) * 2 for i in range(TOOTH)]
silence = (0, 0)
ok = True

tap = frames_of(sys.argv[1])
beep = [sawtooth[i % TOOTH] for i in range(BEEP)]
if tap != beep:
    wrong = next((i for i, (a, b) in enumerate(zip(tap, beep)) if a != b), min(len(tap), len(beep)))
    print("the player wrote %d frames, not the beep's %d; first difference at frame %d: %s" %
          (len(tap), BEEP, wrong, tap[wrong:wrong + 4]))
    ok = False

frames = frames_of(sys.argv[2])
loud = [f for f in frames if f != silence]
print("capture: %d frames, %d of them sounding" % (len(frames), len(loud)))
if loud[:TOOTH] != sawtooth:
    print("not the beep: it does not start with a whole tooth: %s" % loud[:4])
    ok = False
foreign = [f for f in loud if f not in sawtooth]
if foreign:
    print("not the beep: %d frames of other sound: %s" % (len(foreign), foreign[:4]))
    ok = False
sys.exit(0 if ok else 1)
