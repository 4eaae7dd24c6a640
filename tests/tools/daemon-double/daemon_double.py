#!/usr/bin/python3
"""A stand-in for the touch daemon, for testing front ends on the host.

It makes the manager table (System V key 20111005) with controller entries and each
controller's two rings, then serves them: it reports every pass of bytes it takes from an
application-to-daemon ring, answers daemon commands like the daemon and pass-through commands
like a controller, keeps every settings record, both EEPROM images and the branch value,
plays scripted touches as point packets, logs every request, and misbehaves when told to.

Written on its own, from the byte layouts alone, so that a layout mistake in the client is
caught here rather than shared.

Start-up options
  --interface usb|serial, --key K, --path P, --entry I   the first entry (usb, 0x4C0FFEE0,
                    /dev/hidraw0, 0); its application-to-daemon key is K + --key-distance
  --key-distance D  a2d key minus d2a key for every entry (default: this machine's pointer size)
  --long-size N     width of the branch value in '<' replies before any '=' (default: long)
  --empty           make no first entry (a daemon without controllers)
  --add "ENTRY"     one more entry at start, ENTRY as the add command takes it; repeatable
  --image zero|default  the daemon's EEPROM image of every entry starts all zero (the
                    default, as this double always did) or as the daemon's default image
                    (corners 102/1945 in words 0-7 and 33-40, word 63 = 0x404D)
  --log FILE        append the request log to FILE too, one flushed line per request
  --quiet           no rx, rxtime or req lines on standard output (use --log): a test that
                    does not read standard output for long otherwise fills the pipe

Control: one command per line on standard input; each is acknowledged with "ok" on standard
output, or answered with "error <line> (<reason>)" when it cannot be done. Lines that a
command prints (dump, add) come before its "ok".

Entries. A command that acts on an entry addresses the entry of --entry (the first entry)
unless the line starts with "@I " (I = 0 to 9): "@3 text dtype PCAP" sets entry 3's daemon
type name. Table commands (add, remove, count, checkword, pid, hostile-entries, exit, end)
take no prefix.

  add I|free PATH [usb|serial|N] [key=K] [fw=T] [model=T] [type=T] [dfw=T] [dmodel=T]
      [dtype=T] [series=N] [mute]
                    enter a controller at entry I (or the first free entry) with two new
                    rings; the interface defaults from the path (/dev/tty: serial, else usb),
                    N is a raw DevInterface byte (e.g. 255; command header 0x03 then); a used
                    I is replaced: its rings go, the new ones get new keys; the count grows by
                    one for a new entry unless it is forced. Prints "entry I PATH d2a=K a2d=K".
                    Keys: --key for the first entry made without key=, then fresh ones
                    (--key + 0x100, + 0x110, ...); key=K gives K and K + --key-distance.
                    mute: the controller answers no packet until "silent 0" (a controller
                    that does not answer from its first request on).
  remove I          free entry I as the daemon does (keys and sizes 0, "NULL" written over
                    the start of the path, interface byte kept), remove its rings, and lower
                    the count unless it is forced
  count N|auto      store N (any int, e.g. 200 or -5) as NumsofDevices and keep it there
                    through adds and removes; auto: the number of used entries again
  checkword bad     store a wrong check word
  pid N             store N as the daemon's process id (with a matching check word)
  hostile-entries [KEEP]  fill every free entry (other than KEEP) with entries a reader must
                    skip, one of them usable with a 64-byte unterminated path
  exit              leave at once, leaving every segment behind (a killed daemon)
  end               remove every ring and the manager table, then leave (also on end of
                    input and on SIGTERM)

Per entry: answers
  silent N          do not answer the next N packets
  twice             answer the next packet twice
  late MS           answer the next packet MS milliseconds late
  script H|H|...    answer the next packet with these writes (hex), 20 ms apart
  fail WHAT [N|off] give no answer to requests that match WHAT: the next N of them, or
                    until "fail WHAT off"; "fail off" clears every switch of the entry
  lose WHAT [N|off] carry out requests that match WHAT but lose their answers (the next N,
                    or until "lose WHAT off"; "lose off" clears them): a request the client
                    counts as failed although it was done
  emit HEX          write these bytes into the daemon-to-application ring now
  fill              fill the application-to-daemon ring and stop taking bytes
  ring-size N       write N as the daemon-to-application ring's size field

WHAT names requests (for fail, wait and seen): C is a daemon request character ('=', 'L', ';',
...), ctl:C a controller command (pass-through, command byte C: ctl:4 the format, ctl:6 the
filter, ctl:B an EEPROM word write, ctl:C a read); /SUB adds the next byte (a number, 0x for
hex): for a daemon request its first payload byte ("L/2" block 2 only, "=/0" branch 0), for a
controller command its first argument ("ctl:6/0x0e").

Per entry: state (records are the daemon's defaults after set-up until set; set requests of
the right length store them, get requests answer them)
  text WHICH TEXT   set fw, model or type (controller) or dfw, dmodel, dtype (daemon)
  ceeprom I V [V...]  set words I, I+1, ... of the controller's EEPROM; "ceeprom zero|default"
  deeprom I V [V...]  the same for the daemon's EEPROM image; "deeprom zero|default"
  record NAME FIELD=V [FIELD=V...] | record NAME hex HEX | record NAME default
                    preset a record: cal, linz, edge, click, hold, rect, beep; fields as the
                    records name them (LLX ... URY, DX0/DY0 ... DX24/DY24 for linz entries,
                    EdgeLeft, RightClickRange, HoldRange, SplitRectMode, BeepFreq, ...); hex
                    gives every byte, alignment included
  branch V | mode V | screen V | series V | calvalid 0|1
                    preset the branch value, the report mode ('E' answers it), the screen
                    number ('F'), the series code (0 by default) and the calibration-valid
                    flag ('C' sets it as the daemon does)
  sync              do what a 'C' does (without counting it): as if a front end had
                    synchronised before, so that the parameter file matches the image
  dump [NAME]       print the entry's state, one "state I ..." line each: entry, branch,
                    mode, screen, the records (fields and hex=bytes), deeprom and ceeprom (64
                    hex words), sync (counts of 'C' and 'N', calvalid, linz switch), param
                    (what the last 'C' filed: "none", or the image's 64 hex words and the
                    filed records as NAME=hex), text lines; NAME limits it to one of them.
                    "dump table" prints the table.

'C' (USB with series 0, serial with series up to 6) takes the calibration, the linearization
and its switch from the daemon's image and sets calvalid; otherwise clears calvalid. '=' is
taken with length 6 or 10 (a 32-bit or a 64-bit client) and '<' answers in the width of the
last '='. 'L'/'M' above block 3 and set requests of a wrong length get no answer.

Per entry: points
  points N          write N point packets (waits for room), then "done points"
  stream on|off     keep writing point packets
  touch STEP; STEP; ...   play a touch sequence, paced, then print "done touch I SENT DROPPED"
  touch-file PATH   the same with steps read from PATH, one or more a line ('#' comments)
                    Steps: "id N" contact id of the next steps (0 to 31, default 0);
                    "pace MS" time between packets (default 5); "down X Y [N]" N touching
                    samples at (X, Y); "move X Y N" N touching samples on the line to (X, Y);
                    "up [X Y]" the lift-off (at the contact's last point by default);
                    "pause MS". Coordinates are raw controller values, negatives allowed.
                    Sequences queue up per entry; a packet waits until the ring has room.
                    Each sample becomes a point packet as the daemon sends it at the entry's
                    branch value at that moment: 0 none (counted as dropped); 1 the raw point
                    (serial entries and USB entries with series 0 only); 2 the point after
                    the daemon's steps: on those same entries the calibration when calvalid
                    (then y = 2046 - y on USB) and y = 2046 - y on serial entries always;
                    then edge compensation and display area of the stored records (direction
                    and orientation stay 0; contact ids are not limited). With default
                    records and calvalid 0 a USB entry's points arrive as given; after a 'C'
                    they are calibrated and flipped, as the daemon's would be (on a zero
                    image every point then becomes (0, 2046)).

Per entry: the request log
  wait WHAT [COUNT] [MS]  acknowledge once COUNT (default 1) requests matching WHAT have
                    reached the entry since the start, counted whatever their answer;
                    "error wait ..." after MS (default 15000). Later commands wait for it;
                    the rings are served meanwhile.
  seen WHAT         print "seen WHAT N": the number of matching requests so far (so that a
                    test can wait for the next one with COUNT N + 1)

Events on standard output: "ready"; for each pass taken, "rx <hex bytes>" and "rxtime
<monotonic seconds>" (first entry) or "rx@I ..." and "rxtime@I ..." (other entries); for each
complete request "req TIME I KIND C OUTCOME PAYLOAD": monotonic seconds, entry, d (daemon
command) or c (controller command), the request character (0xNN when not printable), ok
(answered), none (the daemon gives no answer: wrong length, no handler, block above 3),
silent, fail (a switch), lost (done, the answer lost), or script, and the payload hex (daemon: the bytes after the
character; controller: the arguments); "done <what>".
"""

import argparse
import ctypes
import os
import select
import signal
import struct
import sys
import time

IPC_CREAT = 0o1000
IPC_RMID = 0
MANAGER_KEY = 20111005
CHECK_OFFSET = 0x13572468
RING_DATA = 512
DEFAULT_CORNERS = (102, 102, 1945, 102, 102, 1945, 1945, 1945)

libc = ctypes.CDLL(None, use_errno=True)
libc.shmget.restype = ctypes.c_int
libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
libc.shmat.restype = ctypes.c_void_p
libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
libc.shmdt.argtypes = [ctypes.c_void_p]
libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]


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


class Segment:
    """One System V segment, made (or taken) and cleared, removed on request."""

    def __init__(self, key, size, struct_type):
        self.shmid = libc.shmget(key, size, IPC_CREAT | 0o666)
        if self.shmid < 0:
            raise OSError(ctypes.get_errno(), "shmget %d" % key)
        self.address = libc.shmat(self.shmid, None, 0)
        if self.address in (None, ctypes.c_void_p(-1).value):
            raise OSError(ctypes.get_errno(), "shmat %d" % key)
        ctypes.memset(self.address, 0, size)
        self.view = struct_type.from_address(self.address)

    def remove(self):
        if self.shmid < 0:
            return
        libc.shmctl(self.shmid, IPC_RMID, None)
        libc.shmdt(self.address)
        self.shmid = -1


def signed32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def signed16(value):
    value &= 0xFFFF
    return value - (1 << 16) if value & 0x8000 else value


def tdiv(a, b):
    """Integer division truncating toward zero, as C does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def hexline(data):
    return " ".join("%02x" % b for b in data)


def number(text):
    return int(text, 0)


def checksum(words):
    return (0x55 + sum(words[:63])) & 0xFFFF


def default_image():
    words = [0] * 64
    words[0:8] = DEFAULT_CORNERS
    words[33:41] = DEFAULT_CORNERS
    words[63] = checksum(words)
    return words


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


# --- settings records, in the platform's natural layout ------------------------------------
def linz_fields():
    fields = [(n, "h", 2 * i) for i, n in enumerate(("LLX", "LLY", "LRX", "LRY", "ULX", "ULY", "URX", "URY"))]
    for k in range(25):
        fields += [("DX%d" % k, "h", 16 + 4 * k), ("DY%d" % k, "h", 18 + 4 * k)]
    return fields


RECORD_FIELDS = {
    "cal": [(n, "h", 2 * i) for i, n in enumerate(("LLX", "LLY", "LRX", "LRY", "ULX", "ULY", "URX", "URY"))],
    "linz": linz_fields(),
    "edge": [("EdgeLeft", "i", 0), ("EdgeRight", "i", 4), ("EdgeTop", "i", 8), ("EdgeBottom", "i", 12),
             ("EdgeCompensate", "H", 16)],
    "click": [("RightClickEnable", "H", 0), ("RightClickRange", "i", 4), ("RightClickDuration", "I", 8)],
    "hold": [("HoldFilterEnable", "H", 0), ("HoldRange", "i", 4)],
    "rect": [("SplitRectMode", "B", 0), ("ScreenNo", "B", 1), ("CustomRectLeft", "i", 4),
             ("CustomRectRight", "i", 8), ("CustomRectTop", "i", 12), ("CustomRectBottom", "i", 16)],
    "beep": [("BeepState", "B", 0), ("BeepDevice", "B", 1), ("BeepFreq", "i", 4), ("BeepLength", "i", 8)],
}
RECORD_SIZE = {"cal": 16, "linz": 116, "edge": 20, "click": 12, "hold": 8, "rect": 20, "beep": 12}
PARAM_RECORDS = ("cal", "linz", "edge", "click", "hold", "rect")  # the records a parameter file keeps
RECORD_DEFAULT = {
    "cal": dict(zip(("LLX", "LLY", "LRX", "LRY", "ULX", "ULY", "URX", "URY"), DEFAULT_CORNERS)),
    "linz": dict(zip(("LLX", "LLY", "LRX", "LRY", "ULX", "ULY", "URX", "URY"), DEFAULT_CORNERS)),
    "edge": {"EdgeLeft": 100, "EdgeRight": 100, "EdgeTop": 100, "EdgeBottom": 100, "EdgeCompensate": 0},
    "click": {"RightClickEnable": 1, "RightClickRange": 10, "RightClickDuration": 1500},
    "hold": {"HoldFilterEnable": 1, "HoldRange": 10},
    "rect": {"SplitRectMode": 0, "ScreenNo": 0, "CustomRectLeft": 0, "CustomRectRight": 2047,
             "CustomRectTop": 0, "CustomRectBottom": 2047},
    "beep": {"BeepState": 0, "BeepDevice": 0, "BeepFreq": 1000, "BeepLength": 200},
}
# Record, set request, get request, reply character.
RECORD_REQUESTS = [("cal", "1", "2", "1"), ("linz", "3", "4", "2"), ("edge", "5", "6", "3"),
                   ("click", "7", "8", "4"), ("hold", "9", ";", "5"), ("rect", "@", "?", "7"),
                   ("beep", "G", "H", ">")]


def pack_fields(name, values, base=None):
    data = bytearray(base if base is not None else bytes(RECORD_SIZE[name]))
    for field, fmt, offset in RECORD_FIELDS[name]:
        if field in values:
            value = values[field]
            bits = 8 * struct.calcsize(fmt)
            if fmt.islower():
                value = ((value + (1 << (bits - 1))) % (1 << bits)) - (1 << (bits - 1))
            else:
                value %= 1 << bits
            struct.pack_into("<" + fmt, data, offset, value)
    return bytes(data)


def unpack_fields(name, data):
    return {field: struct.unpack_from("<" + fmt, data, offset)[0] for field, fmt, offset in RECORD_FIELDS[name]}


# --- the daemon's point steps that a front end sees at branch value 2 -----------------------
def calibrate_4pt(x, y, c):
    llx, lly, lrx, lry, ulx, uly, urx, ury = c
    ax, ay = urx - llx, ury - lly
    dx, dy = x - llx, y - lly
    s_ul = (ulx - llx) * ay - ax * (uly - lly)
    s_pt = dx * ay - ax * dy
    if (s_ul >= 0) == (s_pt >= 0):
        bx, by, tx, ty = ulx - llx, uly - lly, 0, 1843
    else:
        bx, by, tx, ty = lrx - llx, lry - lly, 1843, 0
    det = tdiv(bx * ay - by * ax, 4)
    if det == 0:
        return 0, 0
    nx = tdiv(tdiv(ay * tx - by * 1843, 4) * dx + tdiv(bx * 1843 - ax * tx, 4) * dy, det)
    ny = tdiv(tdiv(ay * ty - by * 1843, 4) * dx + tdiv(bx * 1843 - ax * ty, 4) * dy, det)
    return signed32(nx) + 102, signed32(ny) + 102


def linz_cell(v):
    widths = (409, 512, 512)
    u, i = signed16(v - 102), 0
    while i < 3 and widths[i] < u:
        u -= widths[i]
        i += 1
    t = 2 * u if i in (1, 2) else 2 * u + tdiv(u, 2)
    return i, signed16(t)


def linz_correction(deltas, i, j, tx, ty):
    c00, c01 = deltas[i * 5 + j], deltas[i * 5 + j + 1]
    c10, c11 = deltas[(i + 1) * 5 + j], deltas[(i + 1) * 5 + j + 1]
    cross = signed32(c00 + c11 - c01 - c10)
    return (tdiv((c10 - c00) * tx, 1024) + tdiv((c01 - c00) * ty, 1024) + c00
            + tdiv(tdiv(cross * ty, 1024) * tx, 1024))


def calibrate_25pt(x, y, linz):
    i, tx = linz_cell(x)
    j, ty = linz_cell(y)
    dxs = [linz["DX%d" % k] for k in range(25)]
    dys = [linz["DY%d" % k] for k in range(25)]
    return x - linz_correction(dxs, i, j, tx, ty), y - linz_correction(dys, i, j, tx, ty)


def clamp(v, low, high):
    return max(low, min(high, v))


def edge_compensate(x, y, e):
    if not e["EdgeCompensate"]:
        return x, y
    if x <= 101:
        x = 102 - tdiv((102 - x) * e["EdgeLeft"], 100)
    if x > 1945:
        x = tdiv((x - 1945) * e["EdgeRight"], 100) + 1945
    if y <= 101:
        y = 102 - tdiv((102 - y) * e["EdgeTop"], 100)
    if y > 1945:
        y = tdiv((y - 1945) * e["EdgeBottom"], 100) + 1945
    return clamp(x, 0, 2047), clamp(y, 0, 2047)


def convert_display(x, y, r):
    mode = r["SplitRectMode"]
    h = lambda v: tdiv(v, 2)
    table = {1: (1023 + h(x), h(y)), 2: (h(x), h(y)), 3: (h(x), 1023 + h(y)), 4: (1023 + h(x), 1023 + h(y)),
             5: (x, h(y)), 6: (x, 1023 + h(y)), 7: (1023 + h(x), y), 8: (h(x), y)}
    if mode in table:
        return table[mode]
    if mode == 9:
        width = r["CustomRectRight"] - r["CustomRectLeft"]
        height = r["CustomRectBottom"] - r["CustomRectTop"]
        if width == 0 or height == 0:
            return x, y
        return (r["CustomRectLeft"] + tdiv(signed32(x * width), 2047),
                r["CustomRectTop"] + tdiv(signed32(y * height), 2047))
    return x, y


class Matcher:
    """A request pattern: C, C/SUB, ctl:C or ctl:C/SUB."""

    def __init__(self, text):
        self.text = text
        self.controller = text.startswith("ctl:")
        body = text[4:] if self.controller else text
        if len(body) > 1 and "/" in body[1:]:
            char, sub = body[0], body[2:]
            if body[1] != "/":
                raise ValueError(text)
            self.sub = number(sub)
        else:
            if len(body) != 1:
                raise ValueError(text)
            char, self.sub = body, None
        self.char = ord(char)

    def matches(self, packet):
        controller = packet[2] != 0
        char, sub_at = (packet[2], 3) if controller else (packet[3] if len(packet) > 3 else None, 4)
        if controller != self.controller or char != self.char:
            return False
        return self.sub is None or (len(packet) > sub_at and packet[sub_at] == self.sub)


class Touch:
    """A queued touch sequence: its steps, played in order, and what became of them."""

    def __init__(self, steps):
        self.steps = steps  # list of ("point", id, state, x, y, pace) or ("pause", ms)
        self.sent = 0
        self.dropped = 0
        self.due = 0.0


class Controller:
    """One controller entry: its rings and everything the daemon keeps for it."""

    def __init__(self, double, index, path, interface, d2a_key, a2d_key, texts, series):
        self.double = double
        self.index = index
        self.path = path
        self.interface = interface
        self.usb = interface != 1
        self.header = 0x0A if interface == 1 else 0x03
        self.d2a_key, self.a2d_key = d2a_key, a2d_key
        self.d2a_segment = Segment(d2a_key, 524, Ring)
        try:
            self.a2d_segment = Segment(a2d_key, 524, Ring)
        except OSError:
            self.d2a_segment.remove()
            raise
        self.d2a, self.a2d = self.d2a_segment.view, self.a2d_segment.view
        for ring in (self.d2a, self.a2d):
            ring.size = RING_DATA
        # Assembly state, as the daemon keeps it.
        self.packet = bytearray()
        self.expected = 0
        self.taking = True
        # Behaviour for the coming packets.
        self.silent = 0
        self.twice = False
        self.late_ms = 0
        self.script = None
        self.fails = []  # [Matcher, remaining or None]
        self.losses = []  # the same for answers that are lost
        self.pending = []  # (due time, bytes)
        self.stream = False
        self.stream_xy = 0
        self.touches = []
        self.last_point = {}
        # State the answers come from.
        self.records = {name: pack_fields(name, RECORD_DEFAULT[name]) for name in RECORD_SIZE}
        self.report_mode = 4
        self.branch = 0
        self.branch_size = double.long_size
        self.screen = 0
        self.series = series
        self.calvalid = 0
        self.linz_switch = 0
        self.syncs = {"C": 0, "N": 0}
        self.texts = {"fw": b"FW1.0", "model": b"MODEL", "type": b"TYPE",
                      "dfw": b"DFW", "dmodel": b"DMODEL", "dtype": b"DTYPE"}
        self.texts.update(texts)
        self.ceeprom = [0] * 64
        self.deeprom = default_image() if double.image == "default" else [0] * 64
        self.requests = []  # (controller?, char, sub) of each complete request
        self.param = None  # the parameter file: what the last 'C' filed

    def tag(self):
        return "" if self.index == self.double.first else "@%d" % self.index

    def remove(self):
        self.d2a_segment.remove()
        self.a2d_segment.remove()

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

    def point_packet(self, contact, touching, x, y):
        x2, y2 = (2 * x) & 0xFFFF, (2 * y) & 0xFFFF
        status = 0x80 | (contact & 0x1F) << 2 | (1 if touching else 0)
        return bytes([self.header, status, x2 & 0xFF, x2 >> 8, y2 & 0xFF, y2 >> 8])

    def point(self):
        self.stream_xy = (self.stream_xy + 7) % 2048
        return self.point_packet(1, True, self.stream_xy, 2047 - self.stream_xy)

    # --- touches, as the daemon's pipeline hands them to the front end ---------------------
    def calibration_step_runs(self):
        return not self.usb or self.series == 0

    def processed(self, x, y):
        if self.calibration_step_runs():
            if self.calvalid:
                x, y = self.do_calibration(x, y)
                if self.usb:
                    y = 2046 - y
            if not self.usb:
                y = 2046 - y
        x, y = edge_compensate(x, y, unpack_fields("edge", self.records["edge"]))
        return convert_display(x, y, unpack_fields("rect", self.records["rect"]))

    def do_calibration(self, x, y):
        if self.linz_switch:
            linz = unpack_fields("linz", self.records["linz"])
            corners = [linz[n] for n in ("LLX", "LLY", "LRX", "LRY", "ULX", "ULY", "URX", "URY")]
            x, y = calibrate_4pt(x, y, corners)
            x, y = calibrate_25pt(x, y, linz)
        x, y = clamp(x, 0, 2046), clamp(y, 0, 2046)
        x, y = calibrate_4pt(x, y, struct.unpack("<8h", self.records["cal"]))
        return clamp(x, 0, 2046), clamp(y, 0, 2046)

    def touch_packet(self, contact, touching, x, y):
        if self.branch == 1 and self.calibration_step_runs():
            return self.point_packet(contact, touching, x, y)
        if self.branch == 2:
            return self.point_packet(contact, touching, *self.processed(x, y))
        return None

    def play(self, now):
        while self.touches:
            touch = self.touches[0]
            if now < touch.due:
                return
            if not touch.steps:
                self.touches.pop(0)
                say("done touch %d %d %d" % (self.index, touch.sent, touch.dropped))
                continue
            step = touch.steps[0]
            if step[0] == "pause":
                touch.steps.pop(0)
                touch.due = now + step[1] / 1000.0
                continue
            _, contact, touching, x, y, pace = step
            packet = self.touch_packet(contact, touching, x, y)
            if packet is not None and self.room() < len(packet):
                return  # the front end has not read yet; the sample waits
            touch.steps.pop(0)
            if packet is None:
                touch.dropped += 1
            else:
                self.write(packet)
                touch.sent += 1
            touch.due = now + pace / 1000.0

    def queue_touch(self, lines):
        steps, contact, pace, last_point = [], 0, 5, dict(self.last_point)
        for line in lines:
            for text in line.split("#")[0].split(";"):
                words = text.split()
                if not words:
                    continue
                kind, args = words[0], [number(w) for w in words[1:]]
                last = last_point.get(contact, (0, 0))
                if kind == "id" and len(args) == 1 and 0 <= args[0] <= 31:
                    contact = args[0]
                elif kind == "pace" and len(args) == 1 and args[0] >= 0:
                    pace = args[0]
                elif kind == "pause" and len(args) == 1 and args[0] >= 0:
                    steps.append(("pause", args[0]))
                elif kind == "down" and len(args) in (2, 3):
                    count = args[2] if len(args) == 3 else 1
                    steps += [("point", contact, True, args[0], args[1], pace)] * count
                    last_point[contact] = (args[0], args[1])
                elif kind == "move" and len(args) == 3 and args[2] > 0:
                    (x0, y0), (x1, y1), n = last, (args[0], args[1]), args[2]
                    for k in range(1, n + 1):
                        steps.append(("point", contact, True, x0 + tdiv((x1 - x0) * k, n),
                                      y0 + tdiv((y1 - y0) * k, n), pace))
                    last_point[contact] = (x1, y1)
                elif kind == "up" and len(args) in (0, 2):
                    x, y = (args[0], args[1]) if args else last
                    steps.append(("point", contact, False, x, y, pace))
                    last_point[contact] = (x, y)
                else:
                    raise ValueError(text)
        self.last_point = last_point
        self.touches.append(Touch(steps))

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

    def sync_data(self):
        self.syncs["C"] += 1
        self.take_over()

    def take_over(self):
        if (self.interface == 0 and self.series == 0) or (self.interface == 1 and self.series <= 6):
            words = [signed16(w) for w in self.deeprom]
            corners = dict(zip(("LLX", "LLY", "LRX", "LRY", "ULX", "ULY", "URX", "URY"), words[0:8]))
            self.records["cal"] = pack_fields("cal", corners)
            linz = dict(zip(("LLX", "LLY", "LRX", "LRY", "ULX", "ULY", "URX", "URY"), words[33:41]))
            for k in range(25):
                word, entry = self.deeprom[8 + k], (k % 5) * 5 + k // 5
                linz["DX%d" % entry] = (word & 0xFF) - (0x100 if word & 0x80 else 0)
                linz["DY%d" % entry] = (word >> 8) - (0x100 if word & 0x8000 else 0)
            self.records["linz"] = pack_fields("linz", linz)
            self.linz_switch = 1 if any(self.deeprom[8:33]) else 0
            self.calvalid = 1
        else:
            self.calvalid = 0
        # The daemon files its image and settings records on every 'C'.
        self.param = (list(self.deeprom), {name: self.records[name] for name in PARAM_RECORDS})

    def daemon_answer(self, p):
        if len(p) < 4:
            return []  # no request character: nothing to dispatch
        h, length, c = p[0], p[1], chr(p[3])
        head = lambda reply, size: bytes([h, size + 2, 0, ord(reply)])
        for name, set_c, get_c, reply in RECORD_REQUESTS:
            size = RECORD_SIZE[name]
            if c == set_c:
                if length != size + 2:
                    return []
                self.records[name] = bytes(p[4:4 + size])
                if name == "linz":
                    self.linz_switch = 1
            if c in (set_c, get_c):
                return [head(reply, size) + self.records[name]]
        if c == "=":
            if length not in (6, 10):
                return []
            self.branch_size = length - 2
            self.branch = int.from_bytes(p[4:4 + self.branch_size], "little")
        if c in "=<":
            size = self.branch_size
            return [head("6", size) + (self.branch % (1 << (8 * size))).to_bytes(size, "little")]
        if c == "0":
            return [head("0", 20) + b"2.2.1506".ljust(20, b"\0")]
        if c == "C":
            self.sync_data()
            return [head(";", 0)]
        if c == "N":
            self.syncs["N"] += 1
            return [head("E", 0)]
        if c == "F":
            return [head("=", 1) + bytes([self.screen & 0xFF])]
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
                words = bytes(p[5:37]).ljust(32, b"\0")  # a short request leaves zeros
                for i in range(16):
                    self.deeprom[16 * block + i] = words[2 * i] | words[2 * i + 1] << 8
                return [bytes([h, 3, 0, ord("C"), block])]
            words = b"".join(bytes([w & 0xFF, w >> 8]) for w in self.deeprom[16 * block:16 * block + 16])
            return [bytes([h, 35, 0, ord("D"), block]) + words]
        return []

    @staticmethod
    def switched(switches, packet):
        for switch in switches:
            matcher, left = switch
            if matcher.matches(packet):
                if left is not None:
                    switch[1] -= 1
                    if switch[1] <= 0:
                        switches.remove(switch)
                return True
        return False

    def answer(self, packet):
        writes = []
        if self.silent:
            self.silent -= 1
            outcome = "silent"
        elif self.switched(self.fails, packet):
            outcome = "fail"
        elif self.switched(self.losses, packet):
            self.daemon_answer(packet) if packet[2] == 0 else self.controller_answer(packet)
            outcome = "lost"
        elif self.script is not None:
            writes, self.script = self.script, None
            outcome = "script"
        else:
            writes = self.daemon_answer(packet) if packet[2] == 0 else self.controller_answer(packet)
            outcome = "ok" if writes else "none"
        self.log_request(packet, outcome)
        if not writes:
            return
        if self.twice:
            writes, self.twice = writes + writes, False
        due = time.monotonic() + self.late_ms / 1000.0
        self.late_ms = 0
        for data in writes:
            self.pending.append((due, data))
            due += 0.02  # pieces of one answer land in separate passes

    def log_request(self, packet, outcome):
        controller = packet[2] != 0
        char, payload = (packet[2], packet[3:]) if controller else (packet[3:4], packet[4:])
        if not controller:
            char = char[0] if char else None
        self.requests.append(packet)
        shown = "-" if char is None else chr(char) if 0x21 <= char <= 0x7E else "0x%02x" % char
        line = "req %.6f %d %s %s %s %s" % (time.monotonic(), self.index, "c" if controller else "d", shown, outcome,
                                           hexline(payload))
        self.double.log(line.rstrip())

    def count_requests(self, matcher):
        return sum(1 for packet in self.requests if matcher.matches(packet))

    # --- the application-to-daemon ring --------------------------------------------------
    def take(self):
        ring = self.a2d
        taken = bytearray()
        while self.taking and ring.read != ring.write and len(taken) < 64:
            taken.append(ring.data[ring.read])
            ring.read = (ring.read + 1) % RING_DATA
        if not taken:
            return
        if not self.double.quiet:
            say("rx%s %s" % (self.tag(), hexline(taken)))
            say("rxtime%s %.6f" % (self.tag(), time.monotonic()))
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

    def serve(self, now):
        self.take()
        while self.pending and self.pending[0][0] <= now:
            self.write(self.pending.pop(0)[1])
        if self.stream and self.room() >= 6:
            self.write(self.point())
        self.play(now)

    # --- control -------------------------------------------------------------------------
    def dump(self, what):
        lines, i = [], self.index
        if what in (None, "entry"):
            lines.append("state %d entry path=%s interface=%d header=%02x d2a=%d a2d=%d" % (
                i, self.path, self.interface, self.header, self.d2a_key, self.a2d_key))
        for name, value in (("branch", self.branch), ("mode", self.report_mode), ("screen", self.screen)):
            if what in (None, name):
                lines.append("state %d %s %d" % (i, name, value))
        for name in RECORD_SIZE:
            if what in (None, name):
                fields = unpack_fields(name, self.records[name])
                lines.append("state %d %s %s hex=%s" % (i, name, " ".join(
                    "%s=%d" % (f, fields[f]) for f, _, _ in RECORD_FIELDS[name]), self.records[name].hex()))
        for name, words in (("deeprom", self.deeprom), ("ceeprom", self.ceeprom)):
            if what in (None, name):
                lines.append("state %d %s %s" % (i, name, " ".join("%04x" % w for w in words)))
        if what in (None, "sync"):
            lines.append("state %d sync C=%d N=%d calvalid=%d linz=%d series=%d" % (
                i, self.syncs["C"], self.syncs["N"], self.calvalid, self.linz_switch, self.series))
        if what in (None, "param"):
            if self.param is None:
                lines.append("state %d param none" % i)
            else:
                words, records = self.param
                lines.append("state %d param %s %s" % (i, " ".join("%04x" % w for w in words), " ".join(
                    "%s=%s" % (name, records[name].hex()) for name in PARAM_RECORDS)))
        if what in (None, "text"):
            for name, text in self.texts.items():
                lines.append("state %d text %s %s" % (i, name, text.decode(errors="replace")))
        if not lines:
            raise ValueError(what)
        for line in lines:
            say(line)

    def set_words(self, words, rest):
        if rest[0] in ("zero", "default"):
            words[:] = default_image() if rest[0] == "default" else [0] * 64
            return
        start = number(rest[0])
        values = [number(v) & 0xFFFF for v in rest[1:]]
        if not values or start < 0 or start + len(values) > 64:
            raise ValueError(rest)
        words[start:start + len(values)] = values

    def set_record(self, rest):
        name = rest[0]
        if name not in RECORD_SIZE:
            raise ValueError(name)
        if rest[1:] == ["default"]:
            self.records[name] = pack_fields(name, RECORD_DEFAULT[name])
        elif rest[1] == "hex":
            data = bytes.fromhex("".join(rest[2:]))
            if len(data) != RECORD_SIZE[name]:
                raise ValueError(rest)
            self.records[name] = data
        else:
            known = {f for f, _, _ in RECORD_FIELDS[name]}
            values = {}
            for word in rest[1:]:
                field, _, value = word.partition("=")
                if field not in known:
                    raise ValueError(word)
                values[field] = number(value)
            self.records[name] = pack_fields(name, values, self.records[name])

    def control(self, cmd, rest, line):
        """One per-entry command; False when it is not one."""
        if cmd == "silent":
            self.silent = int(rest[0])
        elif cmd == "twice":
            self.twice = True
        elif cmd == "late":
            self.late_ms = int(rest[0])
        elif cmd == "script":
            self.script = [bytes.fromhex(piece) for piece in " ".join(rest).split("|")]
        elif cmd in ("fail", "lose"):
            switches = self.fails if cmd == "fail" else self.losses
            if rest == ["off"]:
                switches.clear()
            else:
                matcher = Matcher(rest[0])
                switches[:] = [s for s in switches if s[0].text != matcher.text]
                if rest[1:] != ["off"]:
                    left = int(rest[1]) if len(rest) > 1 else None
                    if left is None or left > 0:
                        switches.append([matcher, left])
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
        elif cmd == "touch":
            self.queue_touch([" ".join(rest)])
        elif cmd == "touch-file":
            with open(" ".join(rest)) as steps:
                self.queue_touch(steps.readlines())
        elif cmd == "fill":
            self.taking = False
            ring = self.a2d
            while (ring.write + 1) % RING_DATA != ring.read:
                ring.data[ring.write] = 0xEE
                ring.write = (ring.write + 1) % RING_DATA
        elif cmd == "ring-size":
            self.d2a.size = int(rest[0])
        elif cmd == "text":
            if rest[0] not in self.texts:
                raise ValueError(rest[0])
            self.texts[rest[0]] = " ".join(rest[1:]).encode()
        elif cmd == "ceeprom":
            self.set_words(self.ceeprom, rest)
        elif cmd == "deeprom":
            self.set_words(self.deeprom, rest)
        elif cmd == "record":
            self.set_record(rest)
        elif cmd in ("branch", "mode", "screen", "series", "calvalid"):
            value = number(rest[0])
            attribute = {"mode": "report_mode"}.get(cmd, cmd)
            setattr(self, attribute, value & 0xFF if cmd in ("mode", "screen") else value)
        elif cmd == "sync":
            self.take_over()
        elif cmd == "dump":
            self.dump(rest[0] if rest else None)
        else:
            return False
        say("ok")
        return True


class Wait:
    def __init__(self, controller, matcher, count, timeout_ms):
        self.controller, self.matcher, self.count = controller, matcher, count
        self.deadline = time.monotonic() + timeout_ms / 1000.0

    def check(self, now):
        """ok, error or None while it is still waiting."""
        seen = self.controller.count_requests(self.matcher)
        if seen >= self.count:
            return "ok"
        if now >= self.deadline:
            return "error wait %s %d: seen %d" % (self.matcher.text, self.count, seen)
        return None


class Double:
    def __init__(self, args):
        self.long_size = args.long_size
        self.image = args.image
        self.quiet = args.quiet
        self.key_distance = args.key_distance
        self.logfile = open(args.log, "a") if args.log else None
        self.table_segment = Segment(MANAGER_KEY, 872, Table)
        self.table = self.table_segment.view
        self.table.version = b"2.2.1506"
        for entry in self.table.entries:
            entry.path = b"NULL"
            entry.interface = 0xFF
        self.controllers = {}
        self.forced_count = None
        self.first = args.entry
        self.first_key = args.key
        self.next_key = args.key + 0x100
        self.first_key_taken = False
        self.wait = None
        self.lines = []
        self.set_pid(os.getpid())
        if not args.empty:
            self.add(args.entry, args.path, 0 if args.interface == "usb" else 1, self.fresh_key(), {}, 0)
        for words in args.add:
            self.add_command(words.split(), quiet=True)

    def set_pid(self, pid):
        self.table.pid = pid
        self.table.check = signed32(pid + CHECK_OFFSET)

    def log(self, line):
        if not self.quiet:
            say(line)
        if self.logfile:
            self.logfile.write(line + "\n")
            self.logfile.flush()

    # --- the table -----------------------------------------------------------------------
    def used(self):
        return sum(1 for e in self.table.entries if (e.d2a_key, e.d2a_size, e.a2d_key, e.a2d_size) != (0, 0, 0, 0))

    def recount(self, change):
        self.table.count = self.forced_count if self.forced_count is not None else self.table.count + change

    def fresh_key(self):
        if not self.first_key_taken:
            self.first_key_taken = True
            return self.first_key
        while True:
            key, self.next_key = self.next_key, self.next_key + 0x10
            if all(key not in (c.d2a_key, c.a2d_key) for c in self.controllers.values()):
                return key

    def add(self, index, path, interface, key, texts, series):
        controller = Controller(self, index, path, interface, key, key + self.key_distance, texts, series)
        replaced = self.controllers.pop(index, None)
        if replaced:
            replaced.remove()
        self.controllers[index] = controller
        entry = self.table.entries[index]
        ctypes.memset(ctypes.addressof(entry), 0, 64)
        entry.path = path.encode()[:63]
        entry.interface = interface
        entry.d2a_key, entry.d2a_size = controller.d2a_key, 524
        entry.a2d_key, entry.a2d_size = controller.a2d_key, 524
        self.recount(0 if replaced else 1)
        return controller

    def add_command(self, words, quiet=False):
        where, path, options = words[0], words[1], words[2:]
        if where == "free":
            free = [i for i, e in enumerate(self.table.entries)
                    if (e.d2a_key, e.d2a_size, e.a2d_key, e.a2d_size) == (0, 0, 0, 0)]
            if not free:
                raise ValueError("no free entry")
            index = free[0]
        else:
            index = int(where)
            if not 0 <= index <= 9:
                raise ValueError(where)
        interface = 1 if path.startswith("/dev/tty") else 0
        key, texts, series, mute = None, {}, 0, False
        for option in options:
            name, _, value = option.partition("=")
            if option == "mute":
                mute = True
            elif option in ("usb", "serial"):
                interface = 0 if option == "usb" else 1
            elif not value and option.lstrip("-").isdigit():
                interface = int(option) & 0xFF
            elif name == "key":
                key = number(value)
            elif name == "series":
                series = number(value)
            elif name in ("fw", "model", "type", "dfw", "dmodel", "dtype"):
                texts[name] = value.encode()
            else:
                raise ValueError(option)
        if key is None:
            key = self.fresh_key()
        controller = self.add(index, path, interface, key, texts, series)
        if mute:
            controller.silent = 1 << 30
        if not quiet:
            say("entry %d %s d2a=%d a2d=%d" % (index, path, controller.d2a_key, controller.a2d_key))

    def remove(self, index):
        controller = self.controllers.pop(index, None)
        if controller is None:
            raise ValueError("entry %d is not served" % index)
        controller.remove()
        entry = self.table.entries[index]
        entry.d2a_key = entry.d2a_size = entry.a2d_key = entry.a2d_size = 0
        ctypes.memmove(ctypes.addressof(entry), b"NULL\0", 5)
        self.recount(-1)
        if self.wait is not None and self.wait.controller is controller:
            self.wait.deadline = 0  # nothing more can come

    def hostile_entries(self, keep):
        kinds = [(0, 524, 77, 524), (55, 524, 0, 524), (55, 100000, 63, 524), (55, 524, 63, 12),
                 (55, -1, 63, 524)]
        free = [i for i in range(10) if i != keep and i not in self.controllers]
        for i in free:
            entry = self.table.entries[i]
            entry.path = b"/dev/hostile%d" % i
            entry.interface = 0
            entry.d2a_key, entry.d2a_size, entry.a2d_key, entry.a2d_size = kinds[i % len(kinds)]
        # One usable entry whose path fills all 64 bytes, with no terminator.
        after = [i for i in free if i > keep] + [i for i in free if i < keep]
        if after:
            unterminated = self.table.entries[after[0]]
            ctypes.memmove(ctypes.addressof(unterminated), b"P" * 64, 64)
            unterminated.d2a_key, unterminated.d2a_size = 99, 524
            unterminated.a2d_key, unterminated.a2d_size = 107, 524

    def dump_table(self):
        t = self.table
        say("state table pid=%d check=%d count=%d forced=%s served=%s" % (
            t.pid, t.check, t.count, "auto" if self.forced_count is None else self.forced_count,
            ",".join(str(i) for i in sorted(self.controllers)) or "-"))
        say("ok")

    def end(self):
        for controller in self.controllers.values():
            controller.remove()
        self.table_segment.remove()
        os._exit(0)

    # --- control -------------------------------------------------------------------------
    def table_command(self, cmd, rest):
        if cmd == "add":
            self.add_command(rest)
        elif cmd == "remove":
            self.remove(int(rest[0]))
        elif cmd == "count":
            self.forced_count = None if rest[0] == "auto" else number(rest[0])
            self.table.count = self.used() if self.forced_count is None else signed32(self.forced_count)
        elif cmd == "checkword":
            self.table.check = signed32(self.table.pid + CHECK_OFFSET + 1)
        elif cmd == "pid":
            self.set_pid(int(rest[0]))
        elif cmd == "hostile-entries":
            self.hostile_entries(int(rest[0]) if rest else 0)
        elif cmd == "exit":
            os._exit(0)
        elif cmd == "end":
            self.end()
        else:
            return False
        say("ok")
        return True

    def control(self, line):
        words = line.split()
        if not words:
            return
        index = self.first
        if words[0].startswith("@"):
            index, words = int(words[0][1:]), words[1:]
            line = line.split(None, 1)[1] if len(words) else ""
            if not words:
                raise ValueError(line)
        cmd, rest = words[0], words[1:]
        if cmd == "dump" and rest == ["table"]:
            self.dump_table()
            return
        if index == self.first and self.table_command(cmd, rest):
            return
        controller = self.controllers.get(index)
        if controller is None:
            raise ValueError("entry %d is not served" % index)
        if cmd == "seen":
            say("seen %s %d" % (rest[0], controller.count_requests(Matcher(rest[0]))))
            say("ok")
            return
        if cmd == "wait":
            count = int(rest[1]) if len(rest) > 1 else 1
            timeout = int(rest[2]) if len(rest) > 2 else 15000
            self.wait = Wait(controller, Matcher(rest[0]), count, timeout)
            return
        if not controller.control(cmd, rest, line):
            raise ValueError(cmd)

    def run_controls(self, now):
        while True:
            if self.wait is not None:
                result = self.wait.check(now)
                if result is None:
                    return
                say(result)
                self.wait = None
            if not self.lines:
                return
            line = self.lines.pop(0)
            try:
                self.control(line)
            except Exception as error:  # a bad line is reported; the double goes on serving
                say("error %s (%s)" % (line, error))

    def run(self):
        say("ready")
        buffered = b""
        while True:
            readable, _, _ = select.select([sys.stdin], [], [], 0.001)
            if readable:
                chunk = os.read(sys.stdin.fileno(), 4096)
                if not chunk:
                    self.end()  # the test went away
                buffered += chunk
                while b"\n" in buffered:
                    line, buffered = buffered.split(b"\n", 1)
                    self.lines.append(line.decode(errors="replace"))
            now = time.monotonic()
            self.run_controls(now)
            for controller in list(self.controllers.values()):
                controller.serve(now)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--interface", choices=["usb", "serial"], default="usb")
    parser.add_argument("--key", type=lambda v: int(v, 0), default=0x4C0FFEE0)
    parser.add_argument("--key-distance", type=int, default=ctypes.sizeof(ctypes.c_void_p))
    parser.add_argument("--long-size", type=int, choices=[4, 8], default=ctypes.sizeof(ctypes.c_long))
    parser.add_argument("--entry", type=int, choices=range(10), default=0)
    parser.add_argument("--path", default="/dev/hidraw0")
    parser.add_argument("--empty", action="store_true")
    parser.add_argument("--add", action="append", default=[])
    parser.add_argument("--image", choices=["zero", "default"], default="zero")
    parser.add_argument("--log")
    parser.add_argument("--quiet", action="store_true")
    double = Double(parser.parse_args())
    signal.signal(signal.SIGTERM, lambda *_: double.end())
    double.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
