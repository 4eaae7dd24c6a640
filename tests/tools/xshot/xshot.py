"""X test helpers: a private Xvfb, screenshots and pixel probes, keys.

    from xshot import Xvfb, Shot, rgb

    with Xvfb(1280, 800) as x:            # Xvfb -displayfd: a free display number, never a fixed one
        env = x.env()                     # os.environ with DISPLAY set
        x.key("Escape")                   # xdotool key on that display
        with x.keyboard_grab():           # another client holds the keyboard meanwhile
            ...
        with x.client() as c:             # what another client does: c.viewable_windows(), c.destroy_window(w)
            ...
        shot = x.shot("/tmp/a.png")       # import -window root, then the pixels read back
        assert shot.pixel(10, 20) == rgb("#40C0C0")
        shot.near(x0, y0, rgb("#FFFFFF"), radius=2)   # any pixel of the colour within the square
        shot = x.wait_shot("/tmp/b.png", lambda s: s.pixel(5, 5) == rgb("RED"))  # until drawn

Every process these helpers start ends with the test process, however that ends (ctest's
timeout kills it with SIGKILL, which runs no cleanup): see spawn().

The screenshot is kept as a PNG (for a look after a failure); its pixels are read once as raw
RGB with ImageMagick's convert, so probes cost nothing. Coordinates are computed by the test
from the screen's own geometry, never taken from a golden image.
"""

import ctypes
import ctypes.util
import os
import select
import signal
import subprocess
import time

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def ending_with_parent():
    """A preexec_fn: the child gets SIGKILL when the thread that starts it ends, so that a test
    process killed outright leaves none of its helpers behind. Start long-lived helpers from the
    main thread."""
    parent = os.getpid()
    prctl = _libc.prctl  # looked up before the fork

    def preexec():
        prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        if os.getppid() != parent:  # the parent was gone before the prctl
            os._exit(1)
    return preexec


def spawn(args, **kwargs):
    """subprocess.Popen for a helper of the test: it ends with the test process."""
    return subprocess.Popen(args, preexec_fn=ending_with_parent(), **kwargs)


def run_helper(args, **kwargs):
    """subprocess.run for a helper of the test: it ends with the test process; a timeout kills it."""
    return subprocess.run(args, preexec_fn=ending_with_parent(), **kwargs)


def stop(proc, sig=signal.SIGTERM, grace=10):
    """Ends a process of ours (the signal, then SIGKILL after the grace seconds) and reaps it."""
    if proc.poll() is None:
        try:
            proc.send_signal(sig)
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
    proc.wait()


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
        try:
            self.proc = spawn(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % (width, height, depth),
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            os.close(read_end)
            os.close(write_end)
            raise
        os.close(write_end)
        try:
            self.display = ":" + self._display_number(read_end, timeout)
        except BaseException:  # a failed start, and an interrupt while waiting, end the server
            self.kill()
            raise
        finally:
            os.close(read_end)

    @staticmethod
    def _display_number(read_end, timeout):
        number = b""
        deadline = time.monotonic() + timeout
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb ended at start")
            number += chunk
        return number.decode().strip()

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display)
        env.update(extra)
        return env

    def run(self, *args, **kwargs):
        return run_helper(list(args), env=self.env(), check=True, **kwargs)

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    def xdotool(self, *args):
        self.run("xdotool", *args)

    def shot(self, path):
        self.run("import", "-window", "root", path)
        return Shot(path, self.width, self.height)

    def wait_shot(self, path, ready, timeout=30):
        """Screenshots until ready(shot) holds (the screen drew what the test waits for); the
        last shot either way, for the test's own checks."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.shot(path)
            if ready(shot) or time.monotonic() > deadline:
                return shot

    def keyboard_grab(self):
        return XClient(self.display).grab_keyboard()

    def client(self):
        return XClient(self.display)

    def kill(self):
        """Ends the server at once (a test may mean to pull the display from under a client);
        again is a no-op."""
        stop(self.proc, signal.SIGKILL)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XClient:
    """An Xlib connection of this process, for what a test does to the display as another client
    would: hold the keyboard, list the top-level windows, destroy one of them, count the windows
    mapped."""

    def __init__(self, display):
        x = self.xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_ulong]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_WindowAttributes)]
        x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.maps = 0
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open " + display)
        self.root = x.XDefaultRootWindow(self.display)

    def grab_keyboard(self):
        if self.xlib.XGrabKeyboard(self.display, self.root, 0, 1, 1, 0) != 0:  # GrabModeAsync, CurrentTime
            raise RuntimeError("keyboard grab refused")
        self.xlib.XSync(self.display, 0)
        return self

    def top_windows(self):
        """The root's children, bottom to top."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.xlib.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                             ctypes.byref(children), ctypes.byref(count))
        windows = [children[i] for i in range(count.value)]
        if children:
            self.xlib.XFree(children)
        return windows

    def viewable_windows(self):
        """The mapped top-level windows, bottom to top, as (window, width, height)."""
        result = []
        for window in self.top_windows():
            attributes = _WindowAttributes()
            if self.xlib.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) and \
                    attributes.map_state == 2:  # IsViewable
                result.append((window, attributes.width, attributes.height))
        return result

    def watch_maps(self):
        """From now on counts the windows mapped on the root window (see maps_seen)."""
        self.xlib.XSelectInput(self.display, self.root, 1 << 19)  # SubstructureNotifyMask
        self.xlib.XSync(self.display, 0)
        return self

    def maps_seen(self):
        """The MapNotify events on the root window since watch_maps."""
        self.xlib.XSync(self.display, 0)
        event = ctypes.create_string_buffer(192)  # an XEvent; its type is the first int
        while self.xlib.XPending(self.display):
            self.xlib.XNextEvent(self.display, event)
            if ctypes.c_int.from_buffer(event).value == 19:  # MapNotify
                self.maps += 1
        return self.maps

    def destroy_window(self, window):
        self.xlib.XDestroyWindow(self.display, window)
        self.xlib.XSync(self.display, 0)

    def release(self):
        if self.display:
            self.xlib.XCloseDisplay(self.display)
            self.display = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()
