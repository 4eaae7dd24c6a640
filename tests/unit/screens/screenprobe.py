"""Screen geometry and screenshots that wait for what a test expects to see.

    px = pixel(1024, width)                  # controller units to pixels, as the screens map them
    shot = shot_when(xvfb, path, lambda s: s.near(px, py, rgb("BLACK")))

shot_when takes screenshots until its condition holds (the drawing is the event it waits for)
or the test's longest wait has passed, and returns the last one: the test then asserts on it.
"""

import time

from screenkit import WAIT


def pixel(t, size):
    """Controller value t (0..2047) to a pixel on an axis of the given size."""
    return t * size // 2048


def shot_when(xvfb, path, ready):
    deadline = time.monotonic() + WAIT
    while True:
        shot = xvfb.shot(path)
        if ready(shot) or time.monotonic() > deadline:
            return shot
