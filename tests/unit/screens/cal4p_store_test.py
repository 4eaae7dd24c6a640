"""4-point calibration against the daemon double: what a finished run stores, and the requests
around a run per interface and family."""

import unittest

from screenkit import (STEP_LINES, Double, Screen, Xvfb, block_writes, branch_values, checksum, escaped_run,
                       request_pairs, settled_store, store_failures, store_requests, stored_state, touch_steps)

TARGETS = [(102, 1945), (1945, 1945), (1945, 102), (102, 102)]  # LL, LR, UR, UL
IMAGE_ORDER = (0, 1, 3, 2)  # words 0-7 hold LL, LR, UL, UR


def image_words(points):
    """Words 0-7 for measured LL, LR, UR, UL points."""
    words = []
    for target in IMAGE_ORDER:
        words += [points[target][0] & 0xFFFF, points[target][1] & 0xFFFF]
    return words


def finished_run(double, xvfb, touches, family=0):
    with Screen("Cal", xvfb, family=family) as screen:
        screen.ready()
        double.cmd(touches)
        return screen.result()


class Store(unittest.TestCase):
    """Sampled touches per target become the corners of the image."""

    CASES = [
        # name, raw touch per target, the averaged corners they give (LL, LR, UR, UL)
        ("perfect", TARGETS, TARGETS),
        ("skewed", [(300, 1700), (1800, 1850), (1650, 260), (180, 410)],
         [(300, 1700), (1800, 1850), (1650, 260), (180, 410)]),
        ("negative raw", [(-40, 1990), (2100, 2010), (1990, -30), (-25, -60)],
         [(-40, 1990), (2100, 2010), (1990, -30), (-25, -60)]),
    ]

    def test_corners_to_words_0_to_7(self):
        for name, raw, corners in self.CASES:
            for family in (0, 3):
                with self.subTest(name, family=family), Double() as d, Xvfb(1280, 800) as x:
                    self.assertEqual(finished_run(d, x, touch_steps(raw), family), "ok")
                    image = d.image()
                    self.assertEqual(image[0:8], image_words(corners))
                    self.assertEqual(image[33:41], [102, 102, 1945, 102, 102, 1945, 1945, 1945])
                    self.assertEqual(image[63], checksum(image))
                    reqs = d.requests()
                    blocks = block_writes(reqs)
                    self.assertEqual([b for b, _ in blocks], [0, 1, 2, 3])
                    self.assertEqual(blocks[0][1][0:8], image_words(corners))
                    self.assertEqual(blocks[3][1][15], checksum(image))
                    eeprom_writes = [r for r in reqs if r.kind == "c" and r.char == "B"]
                    self.assertEqual(len(eeprom_writes), 64 if family else 0)
                    if family:
                        self.assertEqual(d.image("ceeprom"), image)
                    # The daemon takes the image over last, and the branch goes back to 0.
                    stores = [r.char for r in reqs if r.char in "LBC" and r.kind in "dc"]
                    self.assertEqual(stores[-1], "C")
                    self.assertEqual(branch_values(reqs)[-1], 0)

    def test_linearized_image_gets_words_33_to_40(self):
        raw = [(300, 1700), (1800, 1850), (1650, 260), (180, 410)]
        with Double() as d, Xvfb(800, 1280) as x:
            d.cmd("deeprom 8 0x0102 0 0 0 0 0 0 0x00FE")
            before = d.image()
            d.cmd("deeprom 63 %d" % checksum(before))
            before[63] = checksum(before)
            self.assertEqual(finished_run(d, x, touch_steps(raw)), "ok")
            image = d.image()
            self.assertEqual(image[33:41], image_words(raw))
            self.assertEqual(image[0:33], before[0:33])
            self.assertEqual(image[41:63], before[41:63])
            self.assertEqual(image[63], checksum(image))

    def test_sampling_rules(self):
        # Each sequence takes target 0 at (500, 1500) in its own way; the rest are plain.
        rest = [(1800, 1850), (1650, 260), (180, 410)]
        plain = touch_steps(rest)[len("touch "):]
        cases = [
            # The first 25 samples of a touch are not averaged.
            ("skipped samples", "down 1000 1000 25; down 500 1500 50; up"),
            # A lift-off at the 74th sample measures the target again from its start.
            ("lift at 74", "down 9 9 74; up; down 500 1500 75; up"),
            # Holding on after the target was taken adds nothing.
            ("held after taken", "down 500 1500 75; down 2000 10 40; up"),
            # The average truncates toward zero: 25 samples of 501 and 25 of 500 give 500.
            ("average", "down 7 7 25; down 501 1501 25; down 500 1500 25; up"),
        ]
        for name, first in cases:
            with self.subTest(name), Double() as d, Xvfb(1280, 800) as x:
                self.assertEqual(finished_run(d, x, "touch " + first + "; " + plain), "ok")
                self.assertEqual(d.image()[0:8], image_words([(500, 1500)] + rest))


class StoreFailure(unittest.TestCase):
    """A store step that fails makes the run terminated and leaves the daemon's image, its
    parameter file and the controller's EEPROM as they were."""

    SKEWED = [(300, 1700), (1800, 1850), (1650, 260), (180, 410)]

    def test_each_step_failing(self):
        for family in (0, 3):
            for name, switch, steps, step in store_failures(family):
                with self.subTest(name, family=family), Double() as d, Xvfb(1280, 800) as x:
                    d.cmd("deeprom 45 4660")  # a word the store keeps
                    d.cmd("deeprom 63 %d" % checksum(d.image()))
                    before = settled_store(d, family)
                    d.cmd(switch)
                    with Screen("Cal", x, family=family) as screen:
                        screen.ready()
                        d.cmd(touch_steps(self.SKEWED))
                        self.assertEqual(screen.result(), "terminated")
                        self.assertEqual(screen.count("<CCal4P> " + STEP_LINES[step]), 1)
                        self.assertEqual(screen.count("<CCal4P> The image read before is back"),
                                         0 if step == "M" else 1)
                    reqs = d.requests()
                    self.assertEqual(store_requests(reqs), steps)
                    self.assertEqual(stored_state(d), before)
                    self.assertEqual(branch_values(reqs)[-1], 0)

    def test_degenerate_corners_are_not_stored(self):
        cases = [
            ("one spot", [(1000, 1000)] * 4),
            # UL on the diagonal LL-UR: the upper-left triangle has no area.
            ("upper left on the diagonal", [(100, 100), (1900, 150), (1900, 1900), (1000, 1000)]),
            ("lower right on the diagonal", [(100, 100), (600, 600), (1900, 1900), (150, 1900)]),
        ]
        for name, raw in cases:
            with self.subTest(name), Double() as d, Xvfb(800, 1280) as x:
                before = d.image()
                self.assertEqual(finished_run(d, x, touch_steps(raw)), "terminated")
                self.assertEqual(store_requests(d.requests()), [])
                self.assertEqual(d.image(), before)


class Sequence(unittest.TestCase):
    """Requests around a run, ended by Esc, per interface and family."""

    CASES = [
        # interface, family, controller commands at the start, at the end
        ("serial", 0, [], []),
        ("serial", 6, [], []),
        ("usb", 0, [], []),
        ("usb", 1, [], []),
        ("usb", 2, [("4", "00")], [("4", "01")]),
        ("usb", 5, [("4", "00")], [("4", "01")]),
        ("usb", 6, [("4", "00"), ("6", "0e01")], [("6", "0e00"), ("4", "01")]),
        ("usb", 7, [("4", "00")], [("4", "01")]),
        ("usb", 13, [("4", "00")], [("4", "01")]),
    ]

    def test_requests_per_family(self):
        for interface, family, start, end in self.CASES:
            with self.subTest(interface=interface, family=family):
                reqs = escaped_run("Cal", interface, family)
                expected = [("F", None), ("=", None)] + start + [("=", None)] + end
                self.assertEqual(request_pairs(reqs), expected)
                self.assertEqual(branch_values(reqs), [1, 0])


if __name__ == "__main__":
    unittest.main()
