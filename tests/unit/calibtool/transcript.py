#!/usr/bin/python3
"""Runs Pivane in a pseudo-terminal against the daemon double and compares what the terminal
shows, whole, with the transcript of a case file.

A case file holds setup lines, then the run and its steps, then "==== transcript" and the
exact text the terminal shows (typed answers echoed, line ends as "\\n"):

  double: ARGS          start the daemon double with these arguments, quoted as in a shell
                        ("double: none": no daemon at all)
  segment: SIZE         make a segment of SIZE bytes at the manager key first
  control: LINE         a control line for the double: before the run, or once the next
                        prompt is shown (before it is answered)
  user: NAME            run Pivane as this user (the test runs as root)
  run: WORDS            Pivane's arguments (its own path is "Pivane")
  answer: TEXT          wait for the next "Option: " prompt, then type TEXT and Enter
  eof                   wait for the next prompt, then end the input (Ctrl-D)
  status: N             Pivane's exit status (default 0)

Every case runs in an IPC namespace of its own (the manager key is fixed), see CMakeLists.txt.
"""

import argparse
import ctypes
import difflib
import os
import pty
import pwd
import shutil
import tempfile
import queue
import select
import shlex
import subprocess
import sys
import threading
import time

MANAGER_KEY = 20111005
PROMPT = b"Option: "
STEP_TIMEOUT = 60  # seconds: only a guard against a hang, never a measure


def parse_case(path):
    case = {"double": "", "segment": None, "user": None, "setup": [], "args": [], "steps": [], "status": 0}
    with open(path, encoding="utf-8") as f:
        text = f.read()
    head, sep, transcript = text.partition("==== transcript\n")
    if not sep:
        raise SystemExit("%s: no transcript" % path)
    case["transcript"] = transcript
    ran = False
    for line in head.splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        key, _, value = line.partition(":")
        key, value = key.strip(), value.strip()
        if line.strip() == "eof":
            case["steps"].append(("eof", None))
        elif key == "double":
            case["double"] = value
        elif key == "user":
            case["user"] = value
        elif key == "segment":
            case["segment"] = int(value)
        elif key == "control":
            (case["steps"] if ran else case["setup"]).append(("control", value))
        elif key == "run":
            case["args"] = value.split()
            ran = True
        elif key == "answer":
            case["steps"].append(("answer", value))
        elif key == "status":
            case["status"] = int(value)
        else:
            raise SystemExit("%s: unknown line %r" % (path, line))
    return case


class Double:
    def __init__(self, script, long_size, args):
        self.proc = subprocess.Popen([sys.executable, script, "--long-size", str(long_size)] + args,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lines = queue.Queue()
        # The double reports every pass it takes; drain them all so that it never blocks.
        threading.Thread(target=self.drain, daemon=True).start()
        self.wait_line("ready")

    def drain(self):
        for line in self.proc.stdout:
            self.lines.put(line.decode(errors="replace").rstrip("\n"))
        self.lines.put(None)

    def wait_line(self, wanted):
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            if line is None:
                raise SystemExit("the daemon double ended before %r" % wanted)
            if line == wanted:
                return
            if line.startswith("error"):
                raise SystemExit("the daemon double refused: " + line)

    def control(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()
        self.wait_line("ok")

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def make_segment(size):
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.shmget(MANAGER_KEY, size, 0o1000 | 0o666) < 0:
        raise SystemExit("shmget: errno %d" % ctypes.get_errno())


class Terminal:
    def __init__(self, pivane, args, user=None):
        env = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "LC_ALL": "C"}  # no DISPLAY: no screen opens
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            if user:
                os.setgroups([])
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)
            os.execve(pivane, ["Pivane"] + args, env)
        self.output = b""
        self.prompts_seen = 0

    def read_some(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:  # EIO: the program has ended and everything was read
            return False
        if not data:
            return False
        self.output += data
        return True

    def wait_prompt(self, answer=True):
        deadline = time.monotonic() + STEP_TIMEOUT
        while self.output.count(PROMPT) <= self.prompts_seen:
            if time.monotonic() > deadline or not self.read_some(deadline - time.monotonic()):
                raise SystemExit("no prompt; the terminal shows:\n" + self.shown())
        if answer:
            self.prompts_seen += 1

    def type(self, data):
        os.write(self.fd, data)

    def finish(self):
        deadline = time.monotonic() + STEP_TIMEOUT
        while self.read_some(max(0.0, deadline - time.monotonic())):
            if time.monotonic() > deadline:
                os.kill(self.pid, 9)
                raise SystemExit("Pivane did not end; the terminal shows:\n" + self.shown())
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)

    def shown(self):
        return self.output.decode(errors="replace").replace("\r\n", "\n")


def run_case(case, options):
    pivane, user = options.pivane, None
    if case["user"]:
        # The build tree need not be open to that user: run a copy from a directory that is.
        user = pwd.getpwnam(case["user"])
        home = tempfile.mkdtemp()
        os.chmod(home, 0o755)
        pivane = shutil.copy(options.pivane, os.path.join(home, "Pivane"))
    if case["segment"] is not None:
        make_segment(case["segment"])
    double = None
    if case["double"] != "none":
        double = Double(options.double, options.long_size, shlex.split(case["double"]))
    try:
        for _, line in case["setup"]:
            double.control(line)
        terminal = Terminal(pivane, case["args"], user)
        for kind, value in case["steps"]:
            if kind == "control":
                terminal.wait_prompt(answer=False)
                double.control(value)
                continue
            terminal.wait_prompt()
            terminal.type(b"\x04" if kind == "eof" else value.encode() + b"\n")
        status = terminal.finish()
    finally:
        if double:
            double.stop()
        if user:
            shutil.rmtree(os.path.dirname(pivane))
    shown = terminal.shown()
    ok = True
    if shown != case["transcript"]:
        sys.stdout.writelines(difflib.unified_diff(case["transcript"].splitlines(True), shown.splitlines(True),
                                                   "expected", "shown"))
        ok = False
    if status != case["status"]:
        print("exit status %d, expected %d" % (status, case["status"]))
        ok = False
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pivane", required=True)
    parser.add_argument("--double", required=True)
    parser.add_argument("--long-size", type=int, default=ctypes.sizeof(ctypes.c_long))
    parser.add_argument("case")
    options = parser.parse_args()
    return 0 if run_case(parse_case(options.case), options) else 1


if __name__ == "__main__":
    sys.exit(main())
