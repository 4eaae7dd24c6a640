"""Pivane with its real screens on a private Xvfb against the daemon double: a finished run
stores the touched corners and says so, "NoTimer" reaches the screen only where the words say
so, and a signal in the middle of a run sets the branch value back before the tool ends. Built for 32 bits, the tool's branch
requests carry a 4-byte value and the double answers in that width."""

import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../screens"))
from screenkit import Double, Lines, Xvfb, branch_values, touch_steps  # noqa: E402

PIVANE = os.environ.get("PIVANE", "Pivane")
WAIT = 60
LOG = ["-d", "32", "-p", "1"]  # the screens' log lines on standard output
TARGETS = [(150, 1900), (1900, 1910), (1890, 140), (160, 130)]  # LL, LR, UR, UL, a little off


class Pivane:
    """One start of the tool; its arguments must include LOG."""

    def __init__(self, xvfb, *args):
        self.proc = subprocess.Popen([PIVANE] + list(args), env=xvfb.env(),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.out = Lines(self.proc.stdout, "Pivane")

    def ready(self):
        self.out.wait("<CalMap> Begin Event Message Loop")

    def ended(self):
        self.proc.wait(WAIT)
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


if __name__ == "__main__":
    unittest.main()
