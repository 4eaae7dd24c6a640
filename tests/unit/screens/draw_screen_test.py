"""The draw test against the daemon double at branch value 2: the grid, the cells and their
texts, crosses at touch-down and lift-off, a line per contact in its colour, Clear, Quit,
ignored contacts, the rectangle of contacts 30 and 31, and the branch values around a run."""

import os
import tempfile
import unittest

from screenkit import Double, Screen, Xvfb, branch_values, escaped_run, rgb
from screenprobe import pixel, shot_when

BACKGROUND = rgb("#40C0C0")
BLACK, RED, WHITE, BLUE, YELLOW = rgb("BLACK"), rgb("RED"), rgb("WHITE"), rgb("BLUE"), rgb("YELLOW")
CELL = 256  # one grid cell in controller units
CLEAR = (384, 1664)  # raw centres of the Clear and Quit cells (column 1 and 6 of row 6)
QUIT = (1664, 1664)


def status(contact, touching):
    return 0x80 | contact << 2 | (1 if touching else 0)


class DrawCase(unittest.TestCase):
    """One draw test on a private Xvfb; points are given in controller units."""

    SIZE = (1280, 800)

    def setUp(self):
        # Cleanups, not tearDown: they also run when a step of the set-up fails.
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.double = Double()
        self.addCleanup(self.double.close)
        self.xvfb = Xvfb(*self.SIZE)
        self.addCleanup(self.xvfb.kill)
        self.w, self.h = self.SIZE
        self.screen = Screen("Draw", self.xvfb)
        self.addCleanup(self.screen.kill)
        self.screen.ready()
        self.shots = 0
        # The window is drawn once the blue cells show.
        self.wait_shot(lambda s: s.pixel(*self.at(CLEAR[0] - 100, CLEAR[1] + 100)) == BLUE)

    def at(self, x, y):
        return pixel(x, self.w), pixel(y, self.h)

    def touch(self, *steps):
        self.double.cmd("touch " + "; ".join(steps))
        self.double.out.wait("done touch", self.double.out.count("done touch") + 1)

    def wait_shot(self, ready):
        self.shots += 1
        return shot_when(self.xvfb, os.path.join(self.tmp.name, "%02d.png" % self.shots), ready)

    def near(self, shot, x, y, colour, radius=1):
        return shot.near(*self.at(x, y), colour, radius=radius)

    def finish(self):
        self.xvfb.key("Escape")
        self.assertEqual(self.screen.result(), "terminated")


class Window(DrawCase):
    """The 8 x 8 grid, the blue Clear and Quit cells with their white texts."""

    def test_grid_and_cells(self):
        shot = self.wait_shot(lambda s: True)
        w, h = self.SIZE
        cw, ch = w / 8.0, h / 8.0
        for i in range(1, 8):
            # Lines at (int)(i * cell), probed half a cell away from the crossings.
            self.assertEqual(shot.pixel(int((i - 0.5) * cw), int(i * ch)), WHITE, "row line %d" % i)
            self.assertEqual(shot.pixel(int(i * cw), int((i - 0.5) * ch)), WHITE, "column line %d" % i)
        self.assertEqual(shot.pixel(w - 1, h // 2), WHITE)
        self.assertEqual(shot.pixel(w // 2, h - 1), WHITE)
        self.assertEqual(shot.pixel(int(3.5 * cw), int(3.5 * ch)), BACKGROUND)
        for column in (1, 6):
            box = (int(column * cw) + 1, int(6 * ch) + 1, int(column * cw) + int(cw), int(6 * ch) + int(ch))
            self.assertEqual(shot.pixel(box[0] + 2, box[1] + 2), BLUE, "cell %d" % column)
            self.assertGreater(shot.count(WHITE, box), 20, "text in cell %d" % column)
            self.assertEqual(shot.count(BACKGROUND, box), 0, "cell %d is filled" % column)
        self.finish()


class WindowTall(Window):
    SIZE = (800, 1280)


class Tracks(DrawCase):
    """Crosses, lines in the contacts' colours, and Clear."""

    def test_down_and_up_without_moving(self):
        self.touch("id 0", "down 1000 1000 1")
        shot = self.wait_shot(lambda s: s.pixel(self.at(1000, 1000)[0] + 2, self.at(1000, 1000)[1]) == BLACK)
        px, py = self.at(1000, 1000)
        for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2)):
            self.assertEqual(shot.pixel(px + dx, py + dy), BLACK)
        self.touch("id 0", "up 1000 1000")
        shot = self.wait_shot(lambda s: s.pixel(px + 2, py) == RED)
        for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2)):
            self.assertEqual(shot.pixel(px + dx, py + dy), RED)
        self.finish()

    def test_line_colours_per_contact(self):
        # Through the Clear cell, whose blue shows contact 19's background colour; lifted in
        # column 2, which is no cell.
        # Probed right of the cell's text.
        contacts = [(0, "YELLOW", 1600), (9, "WHITE", 1660), (19, "#40C0C0", 1720)]
        probe = 470
        for contact, _, y in contacts:
            self.touch("id %d" % contact, "down 60 %d 1" % y, "move 700 %d 12" % y, "up")
        shot = self.wait_shot(lambda s: all(self.near(s, probe, y, rgb(c)) for _, c, y in contacts))
        for contact, colour, y in contacts:
            self.assertTrue(self.near(shot, probe, y, rgb(colour)), "contact %d mid-segment" % contact)
            self.assertFalse(self.near(shot, probe, y + 25, rgb(colour)), "contact %d beside" % contact)
        self.assertTrue(self.near(shot, 620, 1600, YELLOW))  # outside the cell too
        self.finish()

    def test_clear_wipes_and_others_continue(self):
        self.touch("id 0", "down 100 300 1", "move 700 300 10")
        self.wait_shot(lambda s: self.near(s, 400, 300, YELLOW))
        self.touch("id 1", "down %d %d 1" % CLEAR, "up %d %d" % CLEAR)
        shot = self.wait_shot(lambda s: not self.near(s, 400, 300, YELLOW, radius=3))
        self.assertEqual(shot.pixel(*self.at(400, 300)), BACKGROUND)
        self.assertFalse(self.near(shot, CLEAR[0], CLEAR[1], RED, radius=4))  # contact 1's cross went too
        # Contact 0 is still down and goes on from its last point (700, 300).
        self.touch("id 0", "move 700 600 6")
        shot = self.wait_shot(lambda s: self.near(s, 700, 450, YELLOW))
        self.assertTrue(self.near(shot, 700, 450, YELLOW))
        self.assertEqual(shot.pixel(*self.at(400, 300)), BACKGROUND)
        self.finish()

    def test_contacts_20_to_29_draw_nothing(self):
        for contact in range(20, 30):
            self.touch("id %d" % contact, "down 1100 1100 1", "move 1200 1200 5", "up")
        self.touch("id 0", "down 300 300 1")
        shot = self.wait_shot(lambda s: self.near(s, 300, 300, BLACK, radius=3))
        for contact in range(20, 30):
            self.assertGreater(self.screen.out.count("State = %X ContactID = %d " % (status(contact, True), contact)), 0)
        x0, y0 = self.at(1024 + 8, 1024 + 8)
        x1, y1 = self.at(1280 - 8, 1280 - 8)
        self.assertEqual(shot.count(BACKGROUND, (x0, y0, x1, y1)), (x1 - x0) * (y1 - y0))
        self.finish()


class Rectangle(DrawCase):
    """Contacts 30 and 31: the rectangle between the two points, whichever way they lie."""

    SIZE = (800, 1280)

    def test_both_orientations(self):
        left, top, right, bottom = 500, 500, 1500, 1300
        cases = [
            ("second lower right", (left, top), (right, bottom)),
            ("second upper left", (right, bottom), (left, top)),
            ("second upper right", (left, bottom), (right, top)),
            ("second lower left", (right, top), (left, bottom)),
        ]
        (l, t), (r, b) = self.at(left, top), self.at(right, bottom)
        edges = [(l, (t + b) // 2), (r, (t + b) // 2), ((l + r) // 2, t), ((l + r) // 2, b)]
        for name, first, second in cases:
            with self.subTest(name):
                self.touch("id 30", "down %d %d 1" % first, "id 31", "down %d %d 1" % second)
                shot = self.wait_shot(lambda s: all(s.near(x, y, YELLOW) for x, y in edges))
                for x, y in edges:
                    self.assertTrue(shot.near(x, y, YELLOW), "%s: edge at %d,%d" % (name, x, y))
                self.assertFalse(shot.near((l + r) // 2, b + 40, YELLOW, radius=3), name)
                self.assertFalse(shot.near(r + 40, (t + b) // 2, YELLOW, radius=3), name)
        # Contact 30's point is kept as contact 0's last point: contact 0, down already, goes on
        # from there.
        self.touch("id 0", "down 300 1700 1", "id 30", "down 300 300 1", "id 0", "down 300 900 1")
        shot = self.wait_shot(lambda s: self.near(s, 300, 600, YELLOW))
        self.assertTrue(self.near(shot, 300, 600, YELLOW))
        self.assertFalse(self.near(shot, 300, 1300, YELLOW, radius=3))
        # The lift-off of contact 31 wipes the window.
        self.touch("id 31", "up")
        shot = self.wait_shot(lambda s: not any(s.near(x, y, YELLOW) for x, y in edges))
        self.assertFalse(any(shot.near(x, y, YELLOW) for x, y in edges))
        self.finish()


class Quit(DrawCase):
    """The Quit cell ends the test, but only for a contact that was down."""

    def test_quit_needs_a_contact_that_was_down(self):
        self.touch("id 2", "up %d %d" % QUIT)
        self.touch("id 3", "down 1000 300 1")
        self.wait_shot(lambda s: self.near(s, 1000, 300, BLACK, radius=3))
        # A redraw from outside is handled only by a loop that did not end: the cross goes.
        self.xvfb.run("xrefresh")
        shot = self.wait_shot(lambda s: not self.near(s, 1000, 300, BLACK, radius=3))
        self.assertFalse(self.near(shot, 1000, 300, BLACK, radius=3))
        self.touch("id 4", "down %d %d 1" % QUIT, "up %d %d" % QUIT)
        self.assertEqual(self.screen.result(), "terminated")


class Branch(unittest.TestCase):
    """Branch value 2 during the test and 0 after it, and nothing else, for every family."""

    def test_branch_values(self):
        for interface, family in (("usb", 0), ("usb", 3), ("usb", 6), ("serial", 0), ("serial", 6)):
            with self.subTest(interface=interface, family=family):
                reqs = escaped_run("Draw", interface, family)
                self.assertEqual([r.char for r in reqs], ["F", "=", "="])
                self.assertEqual(branch_values(reqs), [2, 0])


if __name__ == "__main__":
    unittest.main()
