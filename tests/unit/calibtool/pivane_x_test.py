"""Pivane with its real screens on a private Xvfb against the daemon double: a finished run
stores the touched corners and says so, "NoTimer" reaches the screen only where the words say
so, a signal in the middle of a run sets the branch value back before the tool ends, and a
signal or Esc while a slow daemon still holds up the start ends the tool at once with no window
shown. Built for 32 bits, the tool's branch requests carry a 4-byte value and the double
answers in that width."""

import os
import resource
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../screens"))
from screenkit import Double, Lines, Xvfb, branch_values, touch_steps  # noqa: E402

PIVANE = os.environ.get("PIVANE", "Pivane")
WAIT = 60
LOG = ["-d", "32", "-p", "1"]  # the screens' log lines on standard output
TARGETS = [(150, 1900), (1900, 1910), (1890, 140), (160, 130)]  # LL, LR, UR, UL, a little off


# The daemon names of a controller of family 6: report format and filter change around a run.
FAMILY_6 = ("text dtype WSQ3650", "text dmodel WSQ3650")
# The controller commands of such a run: format 0, filter on; filter off, format 1.
FAMILY_6_RUN = [("4", "00"), ("6", "0e01"), ("6", "0e00"), ("4", "01")]


def no_core():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGQUIT and the like would dump one


def collapsed(items):
    """Repeats in a row counted once: each unanswered request comes three times."""
    return [item for i, item in enumerate(items) if i == 0 or items[i - 1] != item]


def controller_commands(requests):
    return collapsed([(r.char, r.payload.hex()) for r in requests if r.kind == "c"])


class Pivane:
    """One start of the tool; its arguments must include LOG. stdout: where its output goes
    (default: read by this test)."""

    def __init__(self, xvfb, *args, stdout=None):
        self.proc = subprocess.Popen([PIVANE] + list(args), env=xvfb.env(), preexec_fn=no_core,
                                     stdin=subprocess.DEVNULL, stdout=stdout or subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.out = Lines(self.proc.stdout, "Pivane") if stdout is None else None

    def ready(self):
        self.out.wait("<CalMap> Begin Event Message Loop")

    def ended(self, timeout=WAIT):
        self.proc.wait(timeout)
        if self.out:
            self.out.thread.join(WAIT)
            self.proc.stdout.close()
        return self.proc.returncode

    def lines(self, text):
        return [line for line in self.out.snapshot() if text in line]


class Runs(unittest.TestCase):
    def test_finished_calibration_is_stored_and_reported(self):
        with Double(image="default") as d, Xvfb(1280, 800) as x:
            tool = Pivane(x, *LOG, "Cal")
            tool.ready()
            d.cmd(touch_steps(TARGETS))
            self.assertEqual(tool.ended(), 0)
            self.assertEqual(tool.lines("Calibration is"), ["Calibration is ok."])
            # Words 0-7: LL, LR, UL, UR.
            self.assertEqual(d.image()[0:8], [150, 1900, 1900, 1910, 160, 130, 1890, 140])
            self.assertEqual(branch_values(d.requests()), [1, 0])

    def test_no_timer_after_the_other_words(self):
        cases = [
            # arguments, whether the idle timer runs
            (LOG + ["/dev/hidraw0", "Linz9", "NoTimer"], False),
            (LOG + ["Linz", "NoTimer"], True),  # only for the calibration and the 9 points
            (["Linz9", "NoTimer"] + LOG, True),  # the option's value is the last other word
        ]
        for args, timer in cases:
            with self.subTest(args=args), Double() as d, Xvfb(800, 1280) as x:
                tool = Pivane(x, *args)
                tool.ready()
                x.key("Escape")
                self.assertEqual(tool.ended(), 0)
                self.assertEqual(tool.lines("Calibration is"), ["Calibration is terminated."])
                self.assertEqual(bool(tool.lines("<CalMap> StartTimerThread Ok")), timer)
                self.assertEqual(branch_values(d.requests()), [1, 0])


class Signals(unittest.TestCase):
    def test_signal_mid_run_sets_the_branch_back_then_ends_the_tool(self):
        for signo in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signo.name), Double() as d, Xvfb(1280, 800) as x:
                tool = Pivane(x, *LOG, "Cal")
                tool.ready()
                d.cmd("touch down %d %d 30" % TARGETS[0])
                tool.proc.send_signal(signo)
                self.assertEqual(tool.ended(), -signo)
                self.assertEqual(tool.lines("Calibration is"), [])
                reqs = d.requests()
                self.assertEqual(branch_values(reqs), [1, 0])
                self.assertFalse([r for r in reqs if r.char in "LC" and r.kind == "d"])

    def test_every_ending_signal_ends_the_run_its_normal_way(self):
        cases = [
            # signal, exit status, result line: the signal does what it would have done once
            # the daemon is set back (SIGALRM is the ports' wake-up and ends nothing more)
            (signal.SIGQUIT, -signal.SIGQUIT, []),
            (signal.SIGUSR1, -signal.SIGUSR1, []),
            (signal.SIGUSR2, -signal.SIGUSR2, []),
            (signal.SIGALRM, 0, ["Calibration is terminated."]),
            (signal.SIGVTALRM, -signal.SIGVTALRM, []),
            (signal.SIGRTMIN + 3, -(signal.SIGRTMIN + 3), []),
            # sent, not a fault of the tool; the sanitizer builds' own handler then reports it
            (signal.SIGSEGV, None, []),
        ]
        for signo, status, result in cases:
            with self.subTest(signal=signo), Double() as d, Xvfb(1280, 800) as x:
                for line in FAMILY_6:
                    d.cmd(line)
                tool = Pivane(x, *LOG, "Cal")
                tool.ready()
                d.cmd("touch down %d %d 30" % TARGETS[0])
                tool.out.wait("<CCal4P> Callback Points::", 30)
                tool.proc.send_signal(signo)
                ended = tool.ended()
                if status is None:
                    self.assertNotEqual(ended, 0)
                else:
                    self.assertEqual(ended, status)
                reqs = d.requests()
                self.assertEqual(branch_values(reqs), [1, 0])
                self.assertEqual(controller_commands(reqs), FAMILY_6_RUN)
                self.assertEqual(tool.lines("Calibration is"), result)
                tool.out.wait("<CalMap> Signal %d: the run ends" % signo)

    def test_log_reader_gone(self):
        # The screens log to a pipe whose reader leaves once the window is up: their writes
        # fail, the run goes on to its end by Esc, and the tool dies of SIGPIPE only at its
        # result line, after the daemon was set back.
        with Double() as d, Xvfb(1280, 800) as x:
            for line in FAMILY_6:
                d.cmd(line)
            read_end, write_end = os.pipe()
            reader = subprocess.Popen(["sed", "-u", "/Begin Event Message Loop/q"], stdin=read_end,
                                      stdout=subprocess.PIPE, text=True)
            os.close(read_end)
            tool = Pivane(x, "-d", "32", "-p", "1", "Cal", stdout=write_end)
            os.close(write_end)
            out = reader.communicate(timeout=WAIT)[0]
            self.assertIn("Begin Event Message Loop", out)
            d.cmd("touch down %d %d 30" % TARGETS[0])  # log lines into the broken pipe
            x.key("Escape")
            self.assertEqual(tool.ended(), -signal.SIGPIPE)
            reqs = d.requests()
            self.assertEqual(branch_values(reqs), [1, 0])
            self.assertEqual(controller_commands(reqs), FAMILY_6_RUN)


class SlowStart(unittest.TestCase):
    """A daemon that answers neither the screen number, nor the branch value, nor the
    controller commands holds the start up for about 24 s: a signal or Esc in the middle of it
    ends the tool within 2 s, the window never shows, and what the start had asked for already
    is set back."""

    def test_end_during_the_start(self):
        cases = [
            # how it ends, the last request of the start the double has seen, the controller
            # commands of the whole run
            ("SIGINT", "=/1", []),
            ("Escape", "ctl:4/0", [("4", "00"), ("4", "01")]),
            ("SIGINT", "ctl:6/0x0e", [("4", "00"), ("6", "0e01"), ("6", "0e00"), ("4", "01")]),
        ]
        for end, seen, commands in cases:
            with self.subTest(end=end, seen=seen), Double() as d, Xvfb(1280, 800) as x, \
                    x.client() as other:
                for line in FAMILY_6 + ("fail F", "fail =", "fail ctl:4", "fail ctl:6"):
                    d.cmd(line)
                other.watch_maps()
                tool = Pivane(x, *LOG, "Cal")
                d.wait_request(seen)
                started = time.monotonic()
                if end == "Escape":
                    x.key("Escape")
                else:
                    tool.proc.send_signal(signal.SIGINT)
                status = tool.ended(timeout=10)
                self.assertLess(time.monotonic() - started, 2.0)
                self.assertEqual(status, 0 if end == "Escape" else -signal.SIGINT)
                self.assertEqual(tool.lines("Calibration is"),
                                 ["Calibration is terminated."] if end == "Escape" else [])
                self.assertEqual(other.maps_seen(), 0)
                self.assertEqual(tool.lines("Begin Event Message Loop"), [])
                d.wait_request("=/0")
                reqs = d.requests()
                self.assertEqual(collapsed(branch_values(reqs)), [1, 0])
                self.assertEqual(controller_commands(reqs), commands)


if __name__ == "__main__":
    unittest.main()
