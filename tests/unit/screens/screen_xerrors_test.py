"""The run's own X error handler: other connections' errors still reach the handler that was
installed before the run (a Qt application's, say), the screen's own are logged and ignored,
and the previous handler is back afterwards."""

import os
import unittest

from screenkit import WAIT, Double, Xvfb, run_helper

SCREEN_XERRORS = os.environ.get("SCREEN_XERRORS", "screen-xerrors")


class Handlers(unittest.TestCase):
    def test_errors_filtered_by_display(self):
        with Double() as d, Xvfb(800, 1280) as x:
            run = run_helper([SCREEN_XERRORS], env=x.env(), capture_output=True, text=True, timeout=WAIT)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("previous-calls 1 restored 1", run.stdout)
            # BadWindow on the request that unmaps the missing window, on the screen's connection.
            self.assertIn("<CalMap> X error 3 on request 10 ignored", run.stdout)
            self.assertIn("<CalMap> DoCalibration done", run.stdout)
            self.assertEqual([r.char for r in d.requests()], ["F", "=", "="])


if __name__ == "__main__":
    unittest.main()
