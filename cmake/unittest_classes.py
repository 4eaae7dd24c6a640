"""Prints the names of the test classes a Python unittest module defines, one a line: the
classes "python3 -m unittest MODULE.CLASS" runs (bases without tests of their own are left out)."""

import os
import sys
import unittest


def test_classes(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from test_classes(test)
        else:
            yield type(test)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: unittest_classes.py MODULE (from the module's folder)")
    sys.path.insert(0, os.getcwd())
    name = sys.argv[1]
    module = __import__(name)
    names = []
    for cls in test_classes(unittest.defaultTestLoader.loadTestsFromModule(module)):
        if cls.__module__ == name and cls.__name__ not in names:
            names.append(cls.__name__)
    if not names:
        sys.exit(f"{name}: no test classes")
    print("\n".join(names))


if __name__ == "__main__":
    main()
