#!/usr/bin/python3
"""TovinixU as a user runs it on an X display (run under xvfb-run, each case in its own IPC
namespace): the warning when no daemon runs (status 0), when the manager table cannot be had
(status 1), Cancel (0), OK (1; Return alone presses no button), the error box when the daemon
goes away (0), and Cancel while a controller that does not answer is being added: nothing is
asked after it but the request in flight, and the program ends with that request. Boxes are
closed with the keyboard, as a user would."""

import ctypes
import os
import subprocess
import sys
import time

UTILITY, DOUBLE = sys.argv[1], sys.argv[2]
IPC_CREAT, IPC_RMID = 0o1000, 0


def window(name, timeout=30):
    """The id of a visible window whose title is NAME."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.05)
    raise AssertionError("no window '%s'" % name)


def key(window_id, name):
    # No window manager: give the window the focus, then type into it.
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
    subprocess.run(["xdotool", "key", name], check=True)


LOG = "/tmp/utility-program-%d.log" % os.getpid()


def start_double():
    double = subprocess.Popen([sys.executable, DOUBLE, "--quiet", "--empty", "--add", "0 /dev/hidraw0", "--log", LOG],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    assert double.stdout.readline().strip() == "ready"
    return double


def control(double, line):
    double.stdin.write(line + "\n")
    double.stdin.flush()
    while True:
        answer = double.stdout.readline().strip()
        assert answer and not answer.startswith("error"), answer
        if answer == "ok":
            return


def requests(entry):
    """(time, request character) of every request entry ENTRY received so far."""
    found = []
    with open(LOG) as log:
        for line in log:
            words = line.split()
            if len(words) >= 5 and words[0] == "req" and words[2] == str(entry):
                found.append((float(words[1]), words[4]))
    return found


def cancel_while_adding(double):
    """A controller comes that answers nothing; Cancel while its first text is asked for."""
    window("Tovinix")
    control(double, "add 1 /dev/hidraw1 mute")
    control(double, "@1 wait I")
    pressed = time.monotonic()
    key(window("Tovinix"), "Escape")
    return pressed


def check_slow_exit(pressed, ended):
    late = [ch for when, ch in requests(1) if when > pressed and ch != "I"]
    print("ended %.2f s after Cancel; asked after it: %s" % (ended - pressed, "".join(late) or "nothing new"))
    # The request in flight has three attempts of a second; a generous bound over them.
    return not late and ended - pressed < 10.0


def run_case(name, prepare, act, expected, check=None):
    before = prepare()
    utility = subprocess.Popen([UTILITY], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        acted = act(before)
        status = utility.wait(timeout=30)
        ended = time.monotonic()
        errors = utility.stderr.read()
        if check and not check(acted, ended):
            status = -1
    finally:
        if utility.poll() is None:
            utility.kill()
        if before is not None:
            before.kill()
            before.wait()
    # A connection by name that Qt could not make is reported on standard error.
    ok = status == expected and "QObject::connect" not in errors
    print("%s %s: status %d (expected %d)%s" % ("ok" if ok else "FAIL", name, status, expected,
                                               "" if "QObject::connect" not in errors else "\n" + errors))
    return ok


def small_segment():
    libc = ctypes.CDLL(None, use_errno=True)
    old = libc.shmget(20111005, 0, 0)
    if old >= 0:
        libc.shmctl(old, IPC_RMID, None)
    assert libc.shmget(20111005, 100, IPC_CREAT | 0o666) >= 0


def in_namespace():
    if os.environ.get("UTILITY_PROGRAM_CASE"):
        return run_one(os.environ["UTILITY_PROGRAM_CASE"])
    results = [subprocess.run(["unshare", "--ipc", "--", sys.executable] + sys.argv,
                              env=dict(os.environ, UTILITY_PROGRAM_CASE=case)).returncode == 0
               for case in ("nodaemon", "notable", "cancel", "ok", "daemonloss", "slowexit")]
    return 0 if all(results) else 1


def run_one(case):
    press = lambda title, key_name: (lambda _: key(window(title), key_name))
    if case == "nodaemon":
        ok = run_case(case, lambda: None, press("Warning!", "Return"), 0)
    elif case == "notable":
        ok = run_case(case, lambda: small_segment(), press("Warning!", "Return"), 1)
    elif case == "cancel":
        ok = run_case(case, start_double, press("Tovinix", "Escape"), 0)
    elif case == "ok":
        def accept(_):
            key(window("Tovinix"), "Return")  # ends no entry and presses nothing
            # From the first widget back past Apply (off) and Cancel to OK, then press it.
            for name in ("shift+Tab", "shift+Tab", "Return"):
                key(window("Tovinix"), name)
        ok = run_case(case, start_double, accept, 1)
    elif case == "slowexit":
        ok = run_case(case, start_double, cancel_while_adding, 0, check_slow_exit)
    else:
        def lose(double):
            window("Tovinix")
            double.kill()
            double.wait()
            key(window("Warning!"), "Return")
        ok = run_case(case, start_double, lose, 0)
    if os.path.exists(LOG):
        os.unlink(LOG)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(in_namespace())
