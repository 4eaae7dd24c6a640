#!/usr/bin/python3
"""A stand-in for the touch daemon, for testing front ends on the host.

It makes the manager table (System V key 20111005) with one controller entry and that
controller's two rings, then serves them: it reports every pass of bytes it takes from the
application-to-daemon ring, answers daemon commands like the daemon and pass-through commands
like a controller, emits point packets, and misbehaves when told to.

Written on its own, from the byte layouts alone, so that a layout mistake in the client is
caught here rather than shared.

Control: one command per line on standard input; each is acknowledged with "ok" on standard
output. Events on standard output: "ready", "rx <hex bytes of one pass>" followed by
"rxtime <monotonic seconds>", "done <what>".

  silent N          do not answer the next N packets
  twice             answer the next packet twice
  late MS           answer the next packet MS milliseconds late
  script H|H|...    answer the next packet with these writes (hex), 20 ms apart
  emit HEX          write these bytes into the daemon-to-application ring now
  points N          write N point packets (waits for room), then "done points"
  stream on|off     keep writing point packets
  fill              fill the application-to-daemon ring and stop taking bytes
  ring-size N       write N as the daemon-to-application ring's size field
  checkword bad     store a wrong check word
  pid N             store N as the daemon's process id (with a matching check word)
  hostile-entries   fill the other nine entries with entries a reader must skip
  text WHICH TEXT   set fw, model or type (controller) or dfw, dmodel, dtype (daemon)
  ceeprom I V       set word I of the controller's EEPROM
  deeprom I V       set word I of the daemon's EEPROM image
  exit              leave at once, leaving every segment behind (a killed daemon)
"""

import argparse
import ctypes
import os
import select
import sys
import time

IPC_CREAT = 0o1000
IPC_RMID = 0
MANAGER_KEY = 20111005
CHECK_OFFSET = 0x13572468
RING_DATA = 512

libc = ctypes.CDLL(None, use_errno=True)
libc.shmget.restype = ctypes.c_int
libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
libc.shmat.restype = ctypes.c_void_p
libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]


class Entry(ctypes.Structure):
    _fields_ = [("path", ctypes.c_char * 64), ("interface", ctypes.c_uint8), ("pad", ctypes.c_uint8 * 3),
                ("d2a_key", ctypes.c_int32), ("d2a_size", ctypes.c_int32),
                ("a2d_key", ctypes.c_int32), ("a2d_size", ctypes.c_int32)]


class Table(ctypes.Structure):
    _fields_ = [("version", ctypes.c_char * 20), ("pid", ctypes.c_int32), ("check", ctypes.c_int32),
                ("count", ctypes.c_int32), ("entries", Entry * 10)]


class Ring(ctypes.Structure):
    _fields_ = [("read", ctypes.c_int32), ("write", ctypes.c_int32), ("size", ctypes.c_int32),
                ("data", ctypes.c_uint8 * RING_DATA)]


assert ctypes.sizeof(Entry) == 84 and ctypes.sizeof(Table) == 872 and ctypes.sizeof(Ring) == 524


def segment(key, size, struct):
    shmid = libc.shmget(key, size, IPC_CREAT | 0o666)
    if shmid < 0:
        raise OSError(ctypes.get_errno(), "shmget %d" % key)
    address = libc.shmat(shmid, None, 0)
    if address in (None, ctypes.c_void_p(-1).value):
        raise OSError(ctypes.get_errno(), "shmat %d" % key)
    ctypes.memset(address, 0, size)
    return struct.from_address(address)


def signed32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def hexline(data):
    return " ".join("%02x" % b for b in data)


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Double:
    def __init__(self, args):
        self.usb = args.interface == "usb"
        self.header = 0x03 if self.usb else 0x0A
        self.long_size = args.long_size
        self.table = segment(MANAGER_KEY, 872, Table)
        self.table.version = b"2.2.1506"
        for entry in self.table.entries:
            entry.path = b"NULL"
            entry.interface = 0xFF
        self.d2a = segment(args.key, 524, Ring)
        self.a2d = segment(args.key + args.key_distance, 524, Ring)
        for ring in (self.d2a, self.a2d):
            ring.size = RING_DATA
        entry = self.table.entries[args.entry]
        entry.path = args.path.encode()
        entry.interface = 0 if self.usb else 1
        entry.d2a_key, entry.d2a_size = args.key, 524
        entry.a2d_key, entry.a2d_size = args.key + args.key_distance, 524
        self.table.count = 1
        self.set_pid(os.getpid())
        # Assembly state, as the daemon keeps it.
        self.packet = bytearray()
        self.expected = 0
        self.taking = True
        # Behaviour for the coming packets.
        self.silent = 0
        self.twice = False
        self.late_ms = 0
        self.script = None
        self.pending = []  # (due time, bytes)
        self.stream = False
        self.stream_xy = 0
        # State the answers come from.
        self.records = {}
        self.report_mode = 1
        self.texts = {"fw": b"FW1.0", "model": b"MODEL", "type": b"TYPE",
                      "dfw": b"DFW", "dmodel": b"DMODEL", "dtype": b"DTYPE"}
        self.ceeprom = [0] * 64
        self.deeprom = [0] * 64

    def set_pid(self, pid):
        self.table.pid = pid
        self.table.check = signed32(pid + CHECK_OFFSET)

    # --- the daemon-to-application ring -------------------------------------------------
    def room(self):
        ring = self.d2a
        return (ring.read - ring.write - 1) % RING_DATA

    def write(self, data):
        ring = self.d2a
        for b in data:
            following = (ring.write + 1) % RING_DATA
            if following == ring.read:
                return  # full: the rest is dropped, as the daemon does
            ring.data[ring.write] = b
            ring.write = following

    def point(self):
        self.stream_xy = (self.stream_xy + 7) % 2048
        x2, y2 = 2 * self.stream_xy, 2 * (2047 - self.stream_xy)
        return bytes([self.header, 0x80 | (1 << 2) | 1, x2 & 0xFF, x2 >> 8, y2 & 0xFF, y2 >> 8])

    # --- answers -------------------------------------------------------------------------
    def controller_reply(self, frame):
        # A USB controller's reply reaches the front end as a whole report less its zero.
        if self.usb:
            return [bytes(frame) + bytes(63 - len(frame))]
        return [bytes(frame)]

    def controller_text(self, query, text):
        if not self.usb:
            return [bytes([self.header, len(text) + 1, query]) + text]
        pieces = [bytes([0x03, 4, query, len(text)]) + text[:2]]
        rest = text[2:]
        while rest:
            chunk, rest = rest[:3], rest[3:]
            pieces.append(bytes([0x03, len(chunk) + 1, 0]) + chunk)
        return [p + bytes(63 - len(p)) for p in pieces]

    def controller_answer(self, p):
        h, command = self.header, p[2]
        arg = lambda i: p[i] if len(p) > i else 0
        if command == ord("A"):
            return self.controller_reply([h, 1, command])
        texts = {ord("D"): "fw", ord("E"): "model", ord("F"): "type"}
        if command in texts:
            return self.controller_text(command, self.texts[texts[command]])
        if command == ord("C"):
            word = self.ceeprom[arg(3) % 64]
            return self.controller_reply([h, 4, command, arg(3), word & 0xFF, word >> 8])
        if command == ord("B"):
            self.ceeprom[arg(3) % 64] = arg(4) | arg(5) << 8
            return self.controller_reply([h, 2, ord("X"), arg(3)])
        if command == ord("4"):
            return self.controller_reply([h, 2, ord("3"), arg(3)])
        if command == ord("6"):
            return self.controller_reply([h, 3, ord("6"), arg(3), arg(4)])
        return []

    RECORDS = {  # set, get, reply character, size
        "cal": ("1", "2", "1", 16), "linz": ("3", "4", "2", 116), "edge": ("5", "6", "3", 20),
        "click": ("7", "8", "4", 12), "hold": ("9", ";", "5", 8), "branch": ("=", "<", "6", None),
        "rect": ("@", "?", "7", 20), "beep": ("G", "H", ">", 12),
    }

    def daemon_answer(self, p):
        h, length, c = p[0], p[1], chr(p[3])
        head = lambda reply, size: bytes([h, size + 2, 0, ord(reply)])
        for name, (set_c, get_c, reply, size) in self.RECORDS.items():
            size = size or self.long_size
            if c == set_c:
                if length != size + 2:
                    return []
                self.records[name] = bytes(p[4:4 + size])
            if c in (set_c, get_c):
                return [head(reply, size) + self.records.get(name, bytes(size))]
        if c == "0":
            return [head("0", 20) + b"2.2.1506".ljust(20, b"\0")]
        if c == "C":
            return [head(";", 0)]
        if c == "N":
            return [head("E", 0)]
        if c == "F":
            return [head("=", 1) + b"\0"]
        if c == "D":
            if length != 6:
                return []
            self.report_mode = p[4]
        if c in "DE":
            return [head("<", 4) + bytes([self.report_mode, 0, 0, 0])]
        texts = {"I": ("@", "dfw"), "J": ("A", "dmodel"), "K": ("B", "dtype")}
        if c in texts:
            reply, which = texts[c]
            return [head(reply, len(self.texts[which])) + self.texts[which]]
        if c in "LM" and len(p) > 4 and p[4] <= 3:
            block = p[4]
            if c == "L":
                for i in range(16):
                    self.deeprom[16 * block + i] = p[5 + 2 * i] | p[6 + 2 * i] << 8
                return [bytes([h, 3, 0, ord("C"), block])]
            words = b"".join(bytes([w & 0xFF, w >> 8]) for w in self.deeprom[16 * block:16 * block + 16])
            return [bytes([h, 35, 0, ord("D"), block]) + words]
        return []

    def answer(self, packet):
        if self.silent:
            self.silent -= 1
            return
        if self.script is not None:
            writes, self.script = self.script, None
        elif packet[2] == 0:
            writes = self.daemon_answer(packet)
        else:
            writes = self.controller_answer(packet)
        if self.twice:
            writes, self.twice = writes + writes, False
        due = time.monotonic() + self.late_ms / 1000.0
        self.late_ms = 0
        for data in writes:
            self.pending.append((due, data))
            due += 0.02  # pieces of one answer land in separate passes

    # --- the application-to-daemon ring --------------------------------------------------
    def take(self):
        ring = self.a2d
        taken = bytearray()
        while self.taking and ring.read != ring.write and len(taken) < 64:
            taken.append(ring.data[ring.read])
            ring.read = (ring.read + 1) % RING_DATA
        if not taken:
            return
        say("rx " + hexline(taken))
        say("rxtime %.6f" % time.monotonic())
        for b in taken:
            if not self.packet:
                if b in (0x03, 0x0A):
                    self.packet.append(b)
                continue
            if len(self.packet) == 1:
                if b == 0:
                    continue
                if b > 126:
                    self.packet.clear()
                    continue
                self.expected = b
            self.packet.append(b)
            if len(self.packet) == self.expected + 2:
                packet, self.packet = bytes(self.packet), bytearray()
                self.answer(packet)
                return  # the rest of the pass is dropped

    # --- control -------------------------------------------------------------------------
    def hostile_entries(self, keep):
        kinds = [(0, 524, 77, 524), (55, 524, 0, 524), (55, 100000, 63, 524), (55, 524, 63, 12),
                 (55, -1, 63, 524)]
        for i, entry in enumerate(self.table.entries):
            if i == keep:
                continue
            entry.path = b"/dev/hostile%d" % i
            entry.interface = 0
            entry.d2a_key, entry.d2a_size, entry.a2d_key, entry.a2d_size = kinds[i % len(kinds)]
        # One usable entry whose path fills all 64 bytes, with no terminator.
        unterminated = self.table.entries[(keep + 1) % 10]
        ctypes.memmove(ctypes.addressof(unterminated), b"P" * 64, 64)
        unterminated.d2a_key, unterminated.d2a_size = 99, 524
        unterminated.a2d_key, unterminated.a2d_size = 107, 524

    def control(self, line):
        words = line.split()
        if not words:
            return True
        cmd, rest = words[0], words[1:]
        if cmd == "silent":
            self.silent = int(rest[0])
        elif cmd == "twice":
            self.twice = True
        elif cmd == "late":
            self.late_ms = int(rest[0])
        elif cmd == "script":
            self.script = [bytes.fromhex(piece) for piece in " ".join(rest).split("|")]
        elif cmd == "emit":
            self.write(bytes.fromhex(" ".join(rest)))
        elif cmd == "points":
            for _ in range(int(rest[0])):
                while self.room() < 6:
                    time.sleep(0.0005)
                self.write(self.point())
            say("ok")
            say("done points")
            return True
        elif cmd == "stream":
            self.stream = rest[0] == "on"
        elif cmd == "fill":
            self.taking = False
            ring = self.a2d
            while (ring.write + 1) % RING_DATA != ring.read:
                ring.data[ring.write] = 0xEE
                ring.write = (ring.write + 1) % RING_DATA
        elif cmd == "ring-size":
            self.d2a.size = int(rest[0])
        elif cmd == "checkword":
            self.table.check = signed32(self.table.pid + CHECK_OFFSET + 1)
        elif cmd == "pid":
            self.set_pid(int(rest[0]))
        elif cmd == "hostile-entries":
            self.hostile_entries(int(rest[0]) if rest else 0)
        elif cmd == "text":
            self.texts[rest[0]] = " ".join(rest[1:]).encode()
        elif cmd == "ceeprom":
            self.ceeprom[int(rest[0])] = int(rest[1], 0)
        elif cmd == "deeprom":
            self.deeprom[int(rest[0])] = int(rest[1], 0)
        elif cmd == "exit":
            os._exit(0)
        else:
            say("error " + line)
            return True
        say("ok")
        return True

    def run(self):
        say("ready")
        buffered = b""
        while True:
            readable, _, _ = select.select([sys.stdin], [], [], 0.001)
            if readable:
                chunk = os.read(sys.stdin.fileno(), 4096)
                if not chunk:
                    return  # the test went away
                buffered += chunk
                while b"\n" in buffered:
                    line, buffered = buffered.split(b"\n", 1)
                    self.control(line.decode())
            self.take()
            now = time.monotonic()
            while self.pending and self.pending[0][0] <= now:
                self.write(self.pending.pop(0)[1])
            if self.stream and self.room() >= 6:
                self.write(self.point())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--interface", choices=["usb", "serial"], default="usb")
    parser.add_argument("--key", type=lambda v: int(v, 0), default=0x4C0FFEE0)
    parser.add_argument("--key-distance", type=int, default=ctypes.sizeof(ctypes.c_void_p))
    parser.add_argument("--long-size", type=int, default=ctypes.sizeof(ctypes.c_long))
    parser.add_argument("--entry", type=int, default=0)
    parser.add_argument("--path", default="/dev/hidraw0")
    Double(parser.parse_args()).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
