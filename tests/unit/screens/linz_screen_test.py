"""Linearization screens against the daemon double: the words a finished 9- or 25-point run
stores, what Esc or unusable corners store (nothing), what a failed store step leaves (what was
there before), and the grid and target on the screen."""

import os
import tempfile
import unittest

from screenkit import (STEP_LINES, Double, Screen, Xvfb, block_writes, branch_values, checksum, rgb, settled_store,
                       store_failures, store_requests, stored_state, touch_steps)
from screenprobe import pixel, shot_when

GRID = [102, 512, 1024, 1536, 1945]        # columns; also the rows of the corrected frame
SCREEN_Y = [1945, 1536, 1024, 512, 102]    # where row 0 (bottom) to 4 are drawn
NINE = [0, 2, 4, 10, 12, 14, 20, 22, 24]
DEFAULT_CORNERS = [102, 102, 1945, 102, 102, 1945, 1945, 1945]
WORD58 = 0x0A30   # other bits of word 58 that a run keeps
WORD45 = 0x1234   # a word outside the linearization
WHITE = rgb("WHITE")
BACKGROUND = rgb("#40C0C0")


def perfect(k):
    """A linear controller: grid point k measured at its ideal raw place."""
    return (GRID[k % 5], GRID[k // 5])


def offset(changes):
    """A perfect grid with some points moved: {k: (dx, dy)}."""
    def raw(k):
        x, y = perfect(k)
        dx, dy = changes.get(k, (0, 0))
        return (x + dx, y + dy)
    return raw


def shifted(k):
    """The whole panel moved by (20, -10): the corners take it all away."""
    x, y = perfect(k)
    return (x + 20, y - 10)


def word(dx, dy):
    return (dx & 0xFF) | ((dy & 0xFF) << 8)


def grid_touches(name, raw_of):
    points = NINE if name == "Linz9" else range(25)
    return "touch pace 1; " + touch_steps([raw_of(k) for k in points])[len("touch "):]


def seed_image(double):
    """Values in words 45 and 58 that a run must keep, with a matching check word."""
    double.cmd("deeprom 45 %d" % WORD45)
    double.cmd("deeprom 58 %d" % WORD58)
    image = double.image()
    double.cmd("deeprom 63 %d" % checksum(image))
    image[63] = checksum(image)
    return image


def run_grid(double, xvfb, name, raw_of, family=0):
    screen = Screen(name, xvfb, family=family)
    try:
        screen.ready()
        double.cmd(grid_touches(name, raw_of))
    except BaseException:
        screen.close()
        raise
    return screen


class Store(unittest.TestCase):
    """Measured grids become words 0-40, 58 and 63 of the daemon's image."""

    BULGE = {12: (40, -30), 7: (17, -13), 11: (17, -13), 13: (17, -13), 17: (17, -13),
             6: (7, -5), 8: (7, -5), 16: (7, -5), 18: (7, -5)}
    CASES = [
        # name, screen, raw of grid point k, corrections {k: (dx, dy)}, words 33-40, size
        ("9 perfect", "Linz9", perfect, {}, DEFAULT_CORNERS, (1280, 800)),
        # The centre 40 right and 30 down spreads into its neighbours by the cells' offsets.
        ("9 bulge", "Linz9", offset({12: (40, -30)}), BULGE, DEFAULT_CORNERS, (800, 1280)),
        ("25 perfect", "Linz", perfect, {}, DEFAULT_CORNERS, (800, 1280)),
        # Row 1, column 2 (word 15, not the transposed 19); a y correction of -200 is -127
        # whatever the x correction.
        ("25 one off, one clamped", "Linz", offset({7: (9, -4), 12: (60, -200)}), {7: (9, -4), 12: (60, -127)},
         DEFAULT_CORNERS, (1280, 800)),
        ("25 shifted panel", "Linz", shifted, {}, [122, 92, 1965, 92, 122, 1935, 1965, 1935], (1280, 800)),
    ]

    def test_grids_to_words(self):
        for name, screen_name, raw_of, corrections, corners, size in self.CASES:
            for family in (0, 3):
                with self.subTest(name, family=family), Double() as d, Xvfb(*size) as x:
                    before = seed_image(d)
                    screen = run_grid(d, x, screen_name, raw_of, family)
                    self.assertEqual(screen.result(), "ok")
                    tag = "<CLinz9Cal>" if screen_name == "Linz9" else "<CLinz25Cal>"
                    for mark, words in (("", DEFAULT_CORNERS), ("2", corners)):
                        for i, name in enumerate(("LL", "LR", "UL", "UR")):
                            line = "%s %s%s=(%d,%d)" % (tag, mark, name, words[2 * i], words[2 * i + 1])
                            self.assertEqual(screen.out.count(line), 1, line)
                    image = d.image()
                    self.assertEqual(image[0:8], DEFAULT_CORNERS)
                    self.assertEqual(image[8:33], [word(*corrections.get(k, (0, 0))) for k in range(25)])
                    self.assertEqual(image[33:41], corners)
                    self.assertEqual(image[58], WORD58 | 1)
                    self.assertEqual(image[41:58], before[41:58])
                    self.assertEqual(image[59:63], before[59:63])
                    self.assertEqual(image[63], checksum(image))
                    reqs = d.requests()
                    self.assertEqual(block_writes(reqs), [(b, image[16 * b:16 * b + 16]) for b in range(4)])
                    steps = store_requests(reqs)
                    self.assertEqual(steps, ["M"] * 4 + ["L"] * 4 + ["B"] * (64 if family else 0) + ["C"])
                    if family:
                        self.assertEqual(d.image("ceeprom"), image)
                    self.assertEqual(branch_values(reqs), [1, 0])


class Abandon(unittest.TestCase):
    """Esc or corners without area: the run is terminated and nothing is written."""

    def assert_untouched(self, double, before):
        reqs = double.requests()
        self.assertEqual(store_requests(reqs), [])
        self.assertEqual(double.image(), before)
        self.assertEqual(branch_values(reqs), [1, 0])

    def test_escape_in_each_phase(self):
        cases = [
            ("Linz9", "before any touch", ""),
            ("Linz9", "after three targets", touch_steps([perfect(k) for k in NINE[:3]])),
            ("Linz", "in the middle of a touch", "touch down 102 102 40"),
            # Every target taken, the finger still down: the run is not finished yet.
            ("Linz9", "last target taken, not lifted",
             touch_steps([perfect(k) for k in NINE[:8]]) + "; down 1945 1945 75"),
        ]
        for name, phase, touches in cases:
            with self.subTest(name, phase=phase), Double() as d, Xvfb(1280, 800) as x:
                before = seed_image(d)
                screen = Screen(name, x)
                screen.ready()
                if touches:
                    d.cmd(touches)
                    d.out.wait("done touch")
                if phase.startswith("last"):
                    screen.wait("<CLinz9Cal> Show Next Point:: -1")
                elif phase.startswith("after"):
                    screen.wait("<CLinz9Cal> Show Next Point:: 10")
                x.key("Escape")
                self.assertEqual(screen.result(), "terminated")
                self.assert_untouched(d, before)

    def test_corners_without_area(self):
        cases = [
            ("one spot", "Linz9", lambda k: (700, 900)),
            ("upper left on the diagonal", "Linz", offset({20: (898, -945)})),  # (1000, 1000)
        ]
        for name, screen_name, raw_of in cases:
            with self.subTest(name), Double() as d, Xvfb(1280, 800) as x:
                before = seed_image(d)
                screen = run_grid(d, x, screen_name, raw_of)
                self.assertEqual(screen.result(), "terminated")
                screen.wait("The corners enclose no area")
                self.assert_untouched(d, before)


class StoreFailure:
    """A store step that fails makes the run terminated and leaves the daemon's image, its
    parameter file and the controller's EEPROM as they were."""

    SCREEN = None  # screen-run's word for the screen
    TAG = None

    def test_each_step_failing(self):
        for family in (0, 3):
            for name, switch, steps, step in store_failures(family):
                with self.subTest(name, family=family), Double() as d, Xvfb(800, 1280) as x:
                    seed_image(d)
                    before = settled_store(d, family)
                    d.cmd(switch)
                    screen = run_grid(d, x, self.SCREEN, offset({12: (30, 30)}), family)
                    with screen:
                        self.assertEqual(screen.result(), "terminated")
                        self.assertEqual(screen.count("%s %s" % (self.TAG, STEP_LINES[step])), 1)
                        self.assertEqual(screen.count("%s The image read before is back" % self.TAG),
                                         0 if step == "M" else 1)
                    reqs = d.requests()
                    self.assertEqual(store_requests(reqs), steps)
                    self.assertEqual(stored_state(d), before)
                    self.assertEqual(branch_values(reqs), [1, 0])


class StoreFailure9(StoreFailure, unittest.TestCase):
    SCREEN, TAG = "Linz9", "<CLinz9Cal>"


class StoreFailure25(StoreFailure, unittest.TestCase):
    SCREEN, TAG = "Linz", "<CLinz25Cal>"


class Display(unittest.TestCase):
    """The grid lines at 3 or 5 places on both axes, and the target on its grid point."""

    CASES = [
        # screen, grid lines, the first two targets' grid points
        ("Linz9", [102, 1024, 1945], (0, 2)),
        ("Linz", GRID, (0, 1)),
    ]

    def test_grid_and_target(self):
        for name, lines, targets in self.CASES:
            for w, h in ((1280, 800), (800, 1280)):
                with self.subTest(name, size=(w, h)), Double() as d, Xvfb(w, h) as x, \
                        tempfile.TemporaryDirectory() as tmp:
                    screen = Screen(name, x, no_timer=True)
                    screen.ready()
                    # Probes between grid lines and away from the targets (bottom row).
                    mid_y = (pixel(1024, h) + pixel(1536, h)) // 2 + 7
                    mid_x = (pixel(1024, w) + pixel(1536, w)) // 2 + 7

                    def circle(shot, k):
                        cx, cy = pixel(GRID[k % 5], w), pixel(SCREEN_Y[k // 5], h)
                        return shot.near(cx + 17, cy - 17, WHITE, radius=2)

                    path = os.path.join(tmp, "first.png")
                    shot = shot_when(x, path, lambda s: circle(s, targets[0]))
                    for t in GRID:
                        on = t in lines
                        self.assertEqual(shot.near(pixel(t, w), mid_y, WHITE), on, "x line %d in %s" % (t, path))
                        self.assertEqual(shot.near(mid_x, pixel(t, h), WHITE), on, "y line %d in %s" % (t, path))
                    self.assertEqual(shot.pixel(mid_x, mid_y), BACKGROUND)
                    self.assertTrue(circle(shot, targets[0]))
                    self.assertFalse(circle(shot, targets[1]))

                    k = targets[0]
                    d.cmd(touch_steps([perfect(k)]))
                    path = os.path.join(tmp, "second.png")
                    shot = shot_when(x, path, lambda s: circle(s, targets[1]))
                    self.assertTrue(circle(shot, targets[1]), path)
                    self.assertFalse(circle(shot, targets[0]), path)
                    x.key("Escape")
                    self.assertEqual(screen.result(), "terminated")


if __name__ == "__main__":
    unittest.main()
