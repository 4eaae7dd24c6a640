"""X test helpers: a private Xvfb, screenshots and pixel probes, keys.

    from xshot import Xvfb, Shot, rgb

    with Xvfb(1280, 800) as x:            # Xvfb -displayfd: a free display number, never a fixed one
        env = x.env()                     # os.environ with DISPLAY set
        x.key("Escape")                   # xdotool key on that display
        shot = x.shot("/tmp/a.png")       # import -window root, then the pixels read back
        assert shot.pixel(10, 20) == rgb("#40C0C0")
        shot.near(x0, y0, rgb("#FFFFFF"), radius=2)   # any pixel of the colour within the square

The screenshot is kept as a PNG (for a look after a failure); its pixels are read once as raw
RGB with ImageMagick's convert, so probes cost nothing. Coordinates are computed by the test
from the screen's own geometry, never taken from a golden image.
"""

import os
import select
import signal
import subprocess
import time

# X11 colour names used by the screens, as Xvfb's rgb database gives them at depth 24.
NAMED = {
    "YELLOW": (255, 255, 0), "RED": (255, 0, 0), "ORANGE": (255, 165, 0), "GREEN": (0, 255, 0),
    "BLUE": (0, 0, 255), "PURPLE": (160, 32, 240), "BROWN": (165, 42, 42), "BLACK": (0, 0, 0),
    "WHITE": (255, 255, 255), "PINK": (255, 192, 203), "GRAY": (190, 190, 190),
}


def rgb(name):
    """(r, g, b) of "#RRGGBB" or of a name in NAMED."""
    if name.startswith("#"):
        return tuple(int(name[i:i + 2], 16) for i in (1, 3, 5))
    return NAMED[name.upper()]


class Shot:
    """The pixels of one screenshot."""

    def __init__(self, path, width, height):
        self.path = path
        self.width = width
        self.height = height
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        if len(raw) != width * height * 3:
            raise ValueError("%s: %d bytes, expected %dx%d" % (path, len(raw), width, height))
        self.raw = raw

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.raw[i:i + 3])

    def near(self, x, y, colour, radius=1):
        """True when a pixel of the colour lies within the square of the radius around (x, y)."""
        for yy in range(max(0, y - radius), min(self.height, y + radius + 1)):
            for xx in range(max(0, x - radius), min(self.width, x + radius + 1)):
                if self.pixel(xx, yy) == colour:
                    return True
        return False

    def count(self, colour, box=None):
        """Pixels of the colour, in the box (x0, y0, x1, y1; x1 and y1 excluded) or everywhere."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.pixel(x, y) == colour)

    def run_length(self, y, colour, x_from=0):
        """How many pixels of the colour follow one another on row y from x_from on."""
        n = 0
        for x in range(x_from, self.width):
            if self.pixel(x, y) != colour:
                break
            n += 1
        return n


class Xvfb:
    """A private X server of the given size; its display number comes from -displayfd."""

    def __init__(self, width, height, depth=24, timeout=30):
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % (width, height, depth),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                self.kill()
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                self.kill()
                raise RuntimeError("Xvfb ended at start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display)
        env.update(extra)
        return env

    def run(self, *args, **kwargs):
        return subprocess.run(list(args), env=self.env(), check=True, **kwargs)

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    def xdotool(self, *args):
        self.run("xdotool", *args)

    def shot(self, path):
        self.run("import", "-window", "root", path)
        return Shot(path, self.width, self.height)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
