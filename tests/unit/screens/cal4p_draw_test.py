"""What the 4-point screen shows, probed in screenshots at coordinates computed from the
screen's geometry (a controller value t is the pixel t * size / 2048)."""

import math
import os
import tempfile
import unittest

from screenkit import Double, Screen, Xvfb, rgb

BACKGROUND = rgb("#40C0C0")
WHITE, YELLOW, BLUE, RED = rgb("WHITE"), rgb("YELLOW"), rgb("BLUE"), rgb("RED")
SIZES = [(1280, 800), (800, 1280)]
RADIUS = 24


def px(t, size):
    return t * size // 2048


def arc_point(cx, cy, degrees, r=14):
    """The pixel at r from the centre, degrees counter-clockwise from the top."""
    phi = math.radians(90 + degrees)
    return round(cx + r * math.cos(phi)), round(cy - r * math.sin(phi))


class ScreenTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="screens-")
        self.shots = 0

    def tearDown(self):
        self.dir.cleanup()

    def path(self):
        self.shots += 1
        return os.path.join(self.dir.name, "shot%d.png" % self.shots)

    def target(self, w, h, t):
        return px(t[0], w), px(t[1], h)

    def cross_colour(self, shot, cx, cy):
        """The colour of the target's circle at 45 degrees (off its lines)."""
        d = round(RADIUS * math.sqrt(0.5))
        for colour in (WHITE, YELLOW):
            if shot.near(cx + d, cy - d, colour, radius=2):
                return colour
        return None


class Picture(ScreenTest):
    """Background, frame, target and the progress arc of a touch (no idle timer)."""

    def test_frame_target_and_arc(self):
        for w, h in SIZES:
            with self.subTest(size="%dx%d" % (w, h)), Double() as d, Xvfb(w, h) as x:
                screen = Screen("Cal", x, no_timer=True)
                screen.ready()
                cx, cy = self.target(w, h, (102, 1945))
                shot = x.wait_shot(self.path(), lambda s: self.cross_colour(s, cx, cy) is not None)
                self.assertEqual(shot.pixel(w // 2, h // 2), BACKGROUND)
                self.assertEqual(shot.pixel(w // 3, h // 3), BACKGROUND)
                for t in (102, 1945):
                    self.assertTrue(shot.near(px(t, w), h // 2, WHITE), "vertical line at %d" % t)
                    self.assertTrue(shot.near(w // 2, px(t, h), WHITE), "horizontal line at %d" % t)
                # The cross: white without a timer, its lines and its circle; open inside.
                self.assertEqual(self.cross_colour(shot, cx, cy), WHITE)
                self.assertTrue(shot.near(cx - RADIUS + 2, cy, WHITE))
                self.assertTrue(shot.near(cx, cy - RADIUS + 2, WHITE))
                self.assertEqual(shot.pixel(cx + 10, cy - 10), BACKGROUND)
                # No idle bar.
                self.assertEqual(shot.count(RED, (0, h - 1, w, h)), 0)

                # The arc grows from the top, counter-clockwise, with the samples of the touch.
                stages = [
                    # samples so far, angles inside the arc, angles outside it
                    (3, [8], [45, 180, 300]),              # (3 + 1) * 360 / 75 = 19 degrees
                    (36, [10, 90, 170], [190, 270, 350]),  # 177 degrees
                    (74, [10, 90, 180, 270, 350], []),     # the full circle
                ]
                sent = 0
                for samples, inside, outside in stages:
                    d.cmd("touch down 102 1945 %d" % (samples - sent))
                    sent = samples
                    screen.wait("<CCal4P> Callback Points::", samples)
                    probe = arc_point(cx, cy, inside[-1])
                    shot = x.wait_shot(self.path(), lambda s: s.pixel(*probe) == BLUE)
                    for angle in inside:
                        self.assertEqual(shot.pixel(*arc_point(cx, cy, angle)), BLUE, (samples, angle))
                    for angle in outside:
                        self.assertNotEqual(shot.pixel(*arc_point(cx, cy, angle)), BLUE, (samples, angle))
                    self.assertTrue(shot.near(cx + 1, cy - 1, WHITE), "white centre")

                # The 75th sample takes the target: the next one (lower right) is shown, no arc.
                d.cmd("touch down 102 1945 1; up")
                screen.wait("<CCal4P> Show Next Point:: 1")
                nx, ny = self.target(w, h, (1945, 1945))
                shot = x.wait_shot(self.path(), lambda s: self.cross_colour(s, nx, ny) == WHITE)
                self.assertEqual(self.cross_colour(shot, nx, ny), WHITE)
                self.assertIsNone(self.cross_colour(shot, cx, cy))
                self.assertEqual(shot.count(BLUE, (cx - RADIUS, cy - RADIUS, cx + RADIUS, cy + RADIUS)), 0)
                x.key("Escape")
                self.assertEqual(screen.result(), "terminated")
                # "NoTimer": no timer thread ever ran.
                self.assertEqual(screen.out.count("<Timer>"), 0)
                self.assertEqual(screen.out.count("StartTimerThread"), 0)


class IdleTimer(ScreenTest):
    """30 idle seconds: the target blinks and the red bar shrinks by a thirtieth a tick."""

    def bar_tick(self, shot, w, h):
        """The tick whose bar the shot shows: the red part starts at tick * w / 30 (less its
        round cap)."""
        row = [shot.pixel(x, h - 1) for x in range(w)]
        first = next((x for x, colour in enumerate(row) if colour == RED), None)
        self.assertIsNotNone(first, "no red bar")
        self.assertTrue(all(colour == RED for colour in row[first:]), "the bar reaches the right edge")
        ticks = [n for n in range(30) if abs(max(0, n * w // 30 - 2) - first) <= 1]
        self.assertEqual(len(ticks), 1, "red from x=%d" % first)
        # The spent part is drawn in the background colour.
        self.assertTrue(all(colour == BACKGROUND for colour in row[:max(0, first - 3)]))
        return ticks[0]

    def test_blink_bar_and_time_out(self):
        w, h = 1280, 800
        with Double() as d, Xvfb(w, h) as x:
            screen = Screen("Cal", x)
            screen.ready()
            cx, cy = self.target(w, h, (102, 1945))
            # A touch sets the count back: the ticks start again from 1.
            tick_line = "<Timer>  Send EXPOSE event: count %d"
            screen.wait(tick_line % 2, whole=True)
            d.cmd("touch down 102 1945 5; up")
            screen.wait(tick_line % 1, 2, whole=True)
            # Lines of a tick logged before the touch (a loaded machine may log tick 3 first).
            before = {tick: screen.count(tick_line % tick, whole=True) for tick in (3, 8, 15)}
            seen = set()
            for tick in (3, 8, 15):
                screen.wait(tick_line % tick, before[tick] + 1, whole=True)
                shot = x.shot(self.path())
                last = [line for line in screen.out.snapshot() if "Send EXPOSE event: count" in line][-1]
                after = int(last.split("count ")[1])
                n = self.bar_tick(shot, w, h)
                # The shot shows a tick since the touch, at most the last one logged.
                self.assertTrue(1 <= n <= after, (tick, n, after))
                self.assertEqual(self.cross_colour(shot, cx, cy), YELLOW if n % 2 else WHITE, n)
                seen.add(n)
            self.assertEqual(len(seen), 3)
            screen.wait("<Timer> Send QUIT event: count 30", timeout=60)
            self.assertEqual(screen.result(), "terminated")
            lines = [line.rstrip() for line in screen.out.snapshot() if "Send EXPOSE event" in line]
            restart = [i for i, line in enumerate(lines) if line.endswith(tick_line % 1)][1]
            self.assertEqual(len(lines) - restart, 29)
            reqs = d.requests()
            self.assertEqual([r.char for r in reqs if r.char in "MLC"], [])


if __name__ == "__main__":
    unittest.main()
