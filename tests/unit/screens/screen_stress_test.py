"""200 runs ended by Esc after random delays while the double streams points and xrefresh
floods the screen with Expose events: every run ends, every thread is joined, and (in the
ThreadSanitizer build) no race is reported."""

import os
import subprocess
import threading
import unittest

from screenkit import WAIT, Double, Xvfb, branch_values, run_helper

SCREEN_STRESS = os.environ.get("SCREEN_STRESS", "screen-stress")
RUNS = 200


class Stress(unittest.TestCase):
    def test_runs_ended_by_escape(self):
        with Double(extra=["--quiet"]) as d, Xvfb(1280, 800) as x:
            d.cmd("stream on")
            stop = threading.Event()

            def flood():
                while not stop.is_set():
                    subprocess.run(["xrefresh"], env=x.env(), check=False)

            flooder = threading.Thread(target=flood)
            flooder.start()
            try:
                run = run_helper([SCREEN_STRESS, str(RUNS), "1"], env=x.env(), capture_output=True,
                                     text=True, timeout=WAIT * 10)
            finally:
                stop.set()
                flooder.join()
            d.cmd("stream off")
            self.assertNotIn("ThreadSanitizer", run.stderr)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("runs %d ended %d" % (RUNS, RUNS), run.stdout)


if __name__ == "__main__":
    unittest.main()
