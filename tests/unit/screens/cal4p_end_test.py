"""Every way a 4-point run ends: the daemon's branch value is back at 0 each time, and only a
finished run stores anything."""

import signal
import unittest

from screenkit import Double, Screen, Xvfb, branch_values, store_requests, touch_steps

TARGETS = [(102, 1945), (1945, 1945), (1945, 102), (102, 102)]


class Abandon(unittest.TestCase):
    """Esc in each phase, keycode 81, and pointer events that are no touches."""

    def check_not_stored(self, d, screen):
        self.assertEqual(screen.result(), "terminated")
        reqs = d.requests()
        self.assertEqual(store_requests(reqs), [])
        self.assertEqual(branch_values(reqs), [1, 0])

    def end_run(self, key, touches=None, reached=(), family=0, size=(1280, 800)):
        """A run ended by the key once the touches (if any) reached the screen line (text, count)."""
        with Double() as d, Xvfb(*size) as x, Screen("Cal", x, family=family) as screen:
            screen.ready()
            if touches:
                d.cmd(touches)
                screen.wait(*reached)
            x.key(key)
            self.check_not_stored(d, screen)

    def test_escape_in_each_phase(self):
        lx, ly = TARGETS[3]
        phases = [
            # name, touches, the screen line that says the phase was reached (text, count)
            ("before any touch", None, None),
            ("mid touch", "touch down 102 1945 40", ("<CCal4P> Callback Points::", 40)),
            ("two targets taken", touch_steps(TARGETS[:2]), ("<CCal4P> Callback Points::", 152)),
            ("all taken, finger still down", touch_steps(TARGETS[:3]) + "; down %d %d 75" % (lx, ly),
             ("<CCal4P> Show Next Point:: 4", 1)),
        ]
        for name, touches, reached in phases:
            for family in (0, 6):
                with self.subTest(name, family=family):
                    self.end_run("Escape", touches, reached, family)

    def test_keycode_81_ends_the_run(self):
        self.end_run("KP_Prior", touch_steps(TARGETS[:1]), ("<CCal4P> Show Next Point:: 1",), size=(800, 1280))

    def test_pointer_events_are_no_touches(self):
        with Double() as d, Xvfb(1280, 800) as x:
            screen = Screen("Cal", x)
            screen.ready()
            x.xdotool("mousemove", "640", "400", "click", "1", "mousemove", "63", "759", "click", "1")
            screen.wait("<CalMap> Button Press: x= 63, y= 759")
            screen.wait("<CalMap> Motion: x= 640, y= 400")
            x.key("Escape")
            self.check_not_stored(d, screen)
            self.assertEqual(screen.out.count("<CCal4P> DrawCallback Points"), 0)


class NoWindow(unittest.TestCase):
    """No display, and no keyboard without a timer: nothing to run, everything set back."""

    def test_no_display(self):
        for family in (0, 6):
            with self.subTest(family=family), Double() as d:
                screen = Screen("Cal", None, family=family, env_display=":nonexistent")
                self.assertEqual(screen.result(), "terminated")
                # No errno text: none belongs to the failure.
                screen.wait('[E] <CalMap> Cannot open the display ":nonexistent"', whole=True)
                self.assertEqual(screen.out.count("Begin Event Message Loop"), 0)
                self.assertEqual(screen.out.count("Register Point Callback"), 0)
                reqs = d.requests()
                self.assertEqual(branch_values(reqs), [1, 0])
                controller = [(r.char, r.payload.hex()) for r in reqs if r.kind == "c"]
                self.assertEqual(controller, [("4", "00"), ("6", "0e01"), ("6", "0e00"), ("4", "01")]
                                 if family == 6 else [])

    def test_keyboard_held_elsewhere(self):
        # Without a timer the hidden pointer could not be left: the run does not start.
        with Double() as d, Xvfb(1280, 800) as x, x.keyboard_grab():
            screen = Screen("Cal", x, no_timer=True)
            self.assertEqual(screen.result(), "terminated")
            screen.wait("[E] <CalMap> Keyboard grab failed", whole=True)
            screen.wait("[E] <CalMap> No keyboard and no idle timer: the run ends", whole=True)
            self.assertEqual(screen.out.count("Begin Event Message Loop"), 0)
            self.assertEqual(branch_values(d.requests()), [1, 0])
        # With the timer it runs, and the timer can end it.
        with Double() as d, Xvfb(1280, 800) as x, x.keyboard_grab():
            screen = Screen("Cal", x)
            screen.ready()
            screen.wait("<Timer> TimerThreadRoutine is running")
            screen.proc.send_signal(signal.SIGTERM)
            self.assertEqual(screen.ended(), -signal.SIGTERM)
            self.assertEqual(branch_values(d.requests()), [1, 0])


class BranchReset(unittest.TestCase):
    """A branch reset the daemon does not answer is tried once more, then reported."""

    def test_reset_retried_once(self):
        cases = [
            # the double's switch, '=' 0 requests that reach it, whether the error line appears
            ("fail =/0 3", 4, False),   # one call of three unanswered attempts, then one answered
            ("fail =/0", 6, True),      # both calls unanswered
        ]
        for switch, resets, reported in cases:
            with self.subTest(switch), Double() as d, Xvfb(1280, 800) as x:
                screen = Screen("Cal", x)
                screen.ready()
                d.cmd(switch)
                x.key("Escape")
                self.assertEqual(screen.result(), "terminated")
                self.assertEqual(branch_values(d.requests()), [1] + [0] * resets)
                line = "[E] <CalMap> The branch value could not be set back to 0"
                self.assertEqual(screen.count(line, whole=True), 1 if reported else 0)


class Interrupted(unittest.TestCase):
    """Signals and a lost X server mid-run leave the daemon set back."""

    def test_signals(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(sig.name), Double() as d, Xvfb(1280, 800) as x:
                screen = Screen("Cal", x, family=6)
                screen.ready()
                d.cmd(touch_steps(TARGETS[:2]))
                screen.wait("<CCal4P> Show Next Point:: 2")
                screen.proc.send_signal(sig)
                # The run ends its normal way, then the signal does what it would have done.
                self.assertEqual(screen.ended(), -sig)
                screen.wait("<CalMap> DoCalibration done")
                reqs = d.requests()
                self.assertEqual(store_requests(reqs), [])
                self.assertEqual(branch_values(reqs), [1, 0])
                controller = [(r.char, r.payload.hex()) for r in reqs if r.kind == "c"]
                self.assertEqual(controller, [("4", "00"), ("6", "0e01"), ("6", "0e00"), ("4", "01")])

    def test_window_destroyed_by_another_client(self):
        # The drawing that follows fails on the screen's own connection: the error does not end
        # the process, and the run ends as terminated with the daemon set back.
        for no_timer in (False, True):
            with self.subTest(no_timer=no_timer), Double() as d, Xvfb(1280, 800) as x, x.client() as other:
                screen = Screen("Cal", x, no_timer=no_timer)
                screen.ready()
                windows = other.viewable_windows()
                self.assertEqual([(w, h) for _, w, h in windows], [(1280, 800)])
                other.destroy_window(windows[0][0])
                d.cmd("touch down 102 1945 6")
                self.assertEqual(screen.result(), "terminated")
                screen.wait("<CalMap> X error 3")
                screen.wait("[E] <CalMap> The window was destroyed: the run ends", whole=True)
                self.assertEqual(branch_values(d.requests()), [1, 0])

    def test_x_server_killed(self):
        for family in (0, 6):
            # The server is killed mid-run; the block ends it too when the run fails before.
            with self.subTest(family=family), Double() as d, Xvfb(1280, 800) as x:
                screen = Screen("Cal", x, family=family)
                screen.ready()
                d.cmd("touch down 102 1945 30")
                screen.wait("<CCal4P> Callback Points::", 30)
                x.kill()
                self.assertEqual(screen.ended(), 1)
                d.wait_request("=/0")
                if family == 6:
                    d.wait_request("ctl:4/1")
                reqs = d.requests()
                self.assertEqual(branch_values(reqs), [1, 0])
                controller = [(r.char, r.payload.hex()) for r in reqs if r.kind == "c"]
                self.assertEqual(controller, [("4", "00"), ("6", "0e01"), ("6", "0e00"), ("4", "01")]
                                 if family == 6 else [])
                self.assertEqual(store_requests(reqs), [])


if __name__ == "__main__":
    unittest.main()
