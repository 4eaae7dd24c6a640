"""Driving the calibration screens from a test: the daemon double, screen-run, and a wait on
their output lines. Each test process runs in its own IPC namespace (the manager table's key is
fixed), so one double at a time serves it.

    with Double(interface="usb") as d, Xvfb(1280, 800) as x, Screen("Cal", x, family=6) as s:
        s.wait("<CalMap> Begin Event Message Loop")
        d.cmd("touch down 102 1945 75; up")
        x.key("Escape")
        assert s.result() == "terminated"
        assert d.requests()[0].char == "F"

Every process started here ends with the test: a `with` ends it on every path out of the block,
and one the block could not end (a test process killed outright) is killed with the process
(xshot.spawn). SIGTERM unwinds a test as Ctrl-C does, through the same `with` blocks.

Paths come from the environment that ctest sets: SCREEN_RUN (the screen-run program),
DAEMON_DOUBLE (the double's script) and XSHOT_DIR (the X helpers).
"""

import atexit
import collections
import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.environ.get("XSHOT_DIR", os.path.join(os.path.dirname(__file__), "../../tools/xshot")))
from xshot import Xvfb, Shot, rgb, run_helper, spawn, stop  # noqa: E402,F401

# unittest records any other exception as a test's error and goes on; KeyboardInterrupt ends the
# run through every cleanup.
if threading.current_thread() is threading.main_thread():
    signal.signal(signal.SIGTERM, signal.default_int_handler)

_running = []  # the doubles and screens not ended yet


@atexit.register
def _end_running():
    for helper in list(_running):
        helper.close()

SCREEN_RUN = os.environ.get("SCREEN_RUN", "screen-run")
DAEMON_DOUBLE = os.environ.get("DAEMON_DOUBLE",
                               os.path.join(os.path.dirname(__file__), "../../tools/daemon-double/daemon_double.py"))
WAIT = float(os.environ.get("SCREEN_TEST_WAIT", "60"))  # the longest wait for one event


class Lines:
    """The output lines of a process, collected by a thread; waits are on lines, never on time."""

    def __init__(self, stream, name):
        self.lines = []
        self.cond = threading.Condition()
        self.closed = False
        self.name = name
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            with self.cond:
                self.lines.append(line.rstrip("\n"))
                self.cond.notify_all()
        with self.cond:
            self.closed = True
            self.cond.notify_all()

    def count(self, text):
        with self.cond:
            return sum(1 for line in self.lines if text in line)

    def wait(self, text, count=1, timeout=WAIT, match=None):
        """The count-th line that holds the text (or that match accepts); AssertionError when
        the output ends first."""
        match = match or (lambda line: text in line)
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                found = [line for line in self.lines if match(line)]
                if len(found) >= count:
                    return found[count - 1]
                left = deadline - time.monotonic()
                if self.closed or left <= 0:
                    raise AssertionError("%s: no %r (%d of %d) in:\n%s" % (
                        self.name, text, len(found), count, "\n".join(self.lines[-40:])))
                self.cond.wait(left)

    def snapshot(self):
        with self.cond:
            return list(self.lines)


Request = collections.namedtuple("Request", "time entry kind char outcome payload")


class Double:
    """The daemon double on one controller entry."""

    def __init__(self, interface="usb", image="default", extra=()):
        self.proc = spawn(
            [sys.executable, DAEMON_DOUBLE, "--interface", interface, "--image", image] + list(extra),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        _running.append(self)
        self.acks = 0
        self.out = Lines(self.proc.stdout, "double")
        try:
            self.out.wait("ready")
        except BaseException:
            self.close()
            raise

    def cmd(self, line):
        """Sends one control line and waits for its acknowledgement."""
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        self.acks += 1
        answer = self.out.wait(line, self.acks, match=lambda text: text == "ok" or text.startswith("error "))
        if answer != "ok":
            raise AssertionError("double: %s" % answer)

    def requests(self):
        result = []
        for line in self.out.snapshot():
            parts = line.split()
            if parts and parts[0] == "req":
                result.append(Request(float(parts[1]), int(parts[2]), parts[3], parts[4], parts[5],
                                      bytes.fromhex("".join(parts[6:]))))
        return result

    def wait_request(self, what, count=1):
        self.cmd("wait %s %d %d" % (what, count, int(WAIT * 1000)))

    def state(self, name):
        """The words of "dump NAME" (its state line less the "state I NAME" prefix)."""
        before = len(self.out.snapshot())
        self.cmd("dump " + name)
        for line in self.out.snapshot()[before:]:
            parts = line.split()
            if len(parts) > 2 and parts[0] == "state" and parts[2] == name:
                return parts[3:]
        raise AssertionError("no state line for " + name)

    def image(self, which="deeprom"):
        return [int(word, 16) for word in self.state(which)]

    def close(self):
        """Asks the double to end, and kills it when it does not; again is a no-op."""
        if self in _running:
            _running.remove(self)
        try:
            if self.proc.poll() is None:
                try:
                    self.proc.stdin.write("end\n")
                    self.proc.stdin.flush()
                except BrokenPipeError:
                    pass
                try:
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    pass
        finally:
            stop(self.proc, signal.SIGKILL)
            self.out.thread.join(WAIT)
            for stream in (self.proc.stdin, self.proc.stdout):
                stream.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Screen:
    """One screen-run: a screen on the double's first entry, on the Xvfb's display."""

    def __init__(self, name, xvfb=None, family=0, no_timer=False, display=None, mask=32, env_display=None):
        """display: a display name given to the screen; env_display: the DISPLAY it runs with
        when there is no Xvfb."""
        args = [SCREEN_RUN, "-d", str(mask), "-f", str(family)]
        if no_timer:
            args.append("-n")
        if display:
            args += ["-D", display]
        env = xvfb.env() if xvfb else dict(os.environ)
        if env_display:
            env["DISPLAY"] = env_display
        self.proc = spawn(args + [name], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          bufsize=1)
        _running.append(self)
        try:
            self.out = Lines(self.proc.stdout, "screen-run")
            self.err = Lines(self.proc.stderr, "screen-run stderr")
        except BaseException:
            self.close()
            raise

    def wait(self, text, count=1, timeout=WAIT, whole=False):
        """The count-th line holding the text; whole: a line that ends with it (so that
        "count 1" is not "count 10")."""
        match = (lambda line: line.rstrip().endswith(text)) if whole else None
        return self.out.wait(text, count, timeout, match)

    def count(self, text, whole=False):
        if not whole:
            return self.out.count(text)
        return sum(1 for line in self.out.snapshot() if line.rstrip().endswith(text))

    def ready(self):
        self.wait("<CalMap> Begin Event Message Loop")

    def _reap(self):
        try:
            self.proc.wait(WAIT)
        except BaseException:  # not ended in time (the test fails), or interrupted: killed
            self.close()
            raise
        self._release()

    def _release(self):
        if self in _running:
            _running.remove(self)
        for lines in (getattr(self, "out", None), getattr(self, "err", None)):
            if lines:
                lines.thread.join(WAIT)
        self.proc.stdout.close()
        self.proc.stderr.close()

    def result(self):
        """ok or terminated; the process must have ended by itself with 0."""
        self._reap()
        assert self.proc.returncode == 0, "screen-run ended with %s:\n%s\n%s" % (
            self.proc.returncode, "\n".join(self.out.snapshot()[-30:]), "\n".join(self.err.snapshot()))
        line = self.wait("result: ")
        return line.split("result: ")[1]

    def ended(self):
        """The exit status (negative: the signal that ended it)."""
        self._reap()
        return self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self._reap()

    def close(self):
        """Kills the run if it has not ended; again is a no-op."""
        try:
            stop(self.proc, signal.SIGKILL)
        finally:
            self._release()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def escaped_run(name, interface="usb", family=0, size=(1280, 800)):
    """A run of the screen on a double of its own, ended by Esc as soon as its loop runs: the
    double's requests."""
    with Double(interface) as d, Xvfb(*size) as x, Screen(name, x, family=family) as screen:
        screen.ready()
        x.key("Escape")
        result = screen.result()
        assert result == "terminated", "%s ended %s" % (name, result)
        return d.requests()


def touch_steps(points, samples=75, lift=True):
    """A touch sequence: for each raw (x, y) one touch of the given samples, then its lift-off."""
    steps = []
    for x, y in points:
        steps.append("down %d %d %d" % (x, y, samples))
        if lift:
            steps.append("up")
    return "touch " + "; ".join(steps)


def branch_values(requests):
    """The values of the '=' requests in order (the branch value, little-endian)."""
    return [int.from_bytes(r.payload, "little") for r in requests if r.kind == "d" and r.char == "="]


def checksum(words):
    """Word 63 of an image: 0x55 plus the sum of words 0 to 62, 16 bits."""
    return (0x55 + sum(words[:63])) & 0xFFFF


def block_writes(requests):
    """The 'L' requests (image blocks written to the daemon) as (block, its 16 words)."""
    result = []
    for r in requests:
        if r.kind == "d" and r.char == "L":
            words = [int.from_bytes(r.payload[1 + 2 * i:3 + 2 * i], "little") for i in range(16)]
            result.append((r.payload[0], words))
    return result


def store_requests(requests):
    """The requests that read or store a result: 'M', 'L', 'C' and the controller's 'B'."""
    return [r.char for r in requests if (r.kind == "d" and r.char in "MLC") or (r.kind == "c" and r.char == "B")]


def request_pairs(requests):
    """Each request as (character, None) for a daemon command or (character, argument hex) for
    a controller command: the sequence of a run at a glance."""
    return [(r.char, r.payload.hex()) if r.kind == "c" else (r.char, None) for r in requests]


def settled_store(double, family):
    """Files the daemon's image as it is (as a take-over before the run would have) and, for a
    known family, puts the same image into the controller's EEPROM: the state that a store which
    fails must leave as it found it. Returns that state (stored_state)."""
    image = double.image()
    if family:
        double.cmd("ceeprom 0 " + " ".join(str(w) for w in image))
    double.cmd("sync")
    return stored_state(double)


def stored_state(double):
    """Where a store leaves its traces: the daemon's image, the controller's EEPROM and what the
    daemon last filed in its parameter file."""
    return {"daemon image": double.image(), "controller EEPROM": double.image("ceeprom"),
            "parameter file": double.state("param")}


STEP_LINES = {"M": "Store failed at the image read ('M')", "L": "Store failed at the daemon write ('L')",
              "B": "Store failed at the controller write ('B')", "C": "Store failed at the take-over ('C')"}


def store_failures(family):
    """Every store step failing in turn: (name, the double's switch, the store requests the run
    makes, the step its log names). A failing request is asked three times; then the image read
    at the start goes back to the daemon, to the controller once a controller write had begun,
    and is taken over again when the take-over had been asked for."""
    read, write = ["M"] * 4, ["L"] * 4
    controller = ["B"] * 64 if family else []
    cases = [("image read, block 2", "fail M/2", ["M"] * 2 + ["M"] * 3, "M")]
    for block in range(4):
        cases.append(("daemon write, block %d" % block, "fail L/%d 3" % block,
                      read + ["L"] * block + ["L"] * 3 + write, "L"))
    if family:
        for word in (0, 20, 63):
            cases.append(("controller write, word %d" % word, "fail ctl:B/%d 3" % word,
                          read + write + ["B"] * word + ["B"] * 3 + write + controller, "B"))
    put_back = write + controller + ["C"]
    cases.append(("take-over", "fail C 3", read + write + controller + ["C"] * 3 + put_back, "C"))
    # Done by the daemon although its answer never came: taken over again with the old image.
    cases.append(("take-over, answer lost", "lose C 3", read + write + controller + ["C"] * 3 + put_back, "C"))
    return cases
