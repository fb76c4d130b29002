#!/usr/bin/env python3
"""Start-up, memory and navigation of ZARVOBrowser mini against a bare Qt WebEngine program.

One run starts both programs in turn (ours, baseline, ours, baseline, ...) under one Xvfb
display, after a warm-up round that is not counted. Each round of ours is paired with the
baseline's round right after it, and every ratio is the median of the per-pair ratios with
their range, so that a slow stretch of the machine weighs on both sides of a pair alike. The
other work on the machine is measured around every round (/proc/stat less what the programs,
the runner and Xvfb used); a round with too much of it is flagged unusable and, while the time
budget lasts, run again. The pages come from an HTTP server on
127.0.0.1 inside this script; every page calls back to it from its onload handler, so the
programs are timed from outside, without any hook inside them. Windows are seen through the
X server's map notifications (Xlib through ctypes) and clicked with xdotool.

Each run measures:
  - start to the first page's onload, start to the main window mapped, and the splash
    screen closed to the main window mapped;
  - PSS of the whole process tree and its anonymous part, 2 s after the page has loaded
    with one main window, and again 2 s after 4 further windows opened by clicks on a
    target=_blank link have loaded, in all and by process;
  - start to the first page's onload with a fresh profile (an empty home directory), as on
    the first run on a new machine;
  - the time per navigation over a chain of local pages, each page's onload going on to the
    next one;
  - the CPU time of the tree, by process, up to the first page and over the navigations.
Only the standard library is used. Flags for the engine go to both programs alike:
  --chromium-flags=--enable-low-end-device-mode
"""

import argparse
import ctypes
import ctypes.util
import http.server
import json
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

OURS = "ours"
BASE = "baseline"
OURS_TITLE = "ZARVOBrowser"
OURS_POPUP_TITLE = "Zarvo - neues Fenster"
BASE_TITLE = "ZARVO-Baseline"


# --------------------------------------------------------------------------- pages and server

FILLER_WORDS = (
    "Der schnelle braune Fuchs springt über den faulen Hund und läuft weiter durch den Wald, "
    "wo die Bäume im Wind rauschen und die Vögel in den Zweigen singen. "
).split()


def filler(kib):
    """About kib KiB of paragraphs, the same on every call."""
    parts, size, i = [], 0, 0
    while size < kib * 1024:
        words = " ".join(FILLER_WORDS[(i + k) % len(FILLER_WORDS)] for k in range(60))
        para = "<p>Absatz %d: %s.</p>\n" % (i, words)
        parts.append(para)
        size += len(para.encode("utf-8"))
        i += 1
    return "".join(parts)


PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{title}</title>
<style>
body {{ margin: 0; font-family: sans-serif; }}
a.pane {{ position: fixed; top: 0; bottom: 0; width: 50%; display: block; color: #000;
         font-size: 28px; text-align: center; padding-top: 80px; text-decoration: none; }}
#pop {{ left: 0; background: #cde; }}
#nav {{ right: 0; background: #edc; }}
</style></head>
<body onload="navigator.sendBeacon('/cb?s={session}&ev={event}&n={n}'){then}">
<a class="pane" id="pop" href="/popup?s={session}&n={next_popup}" target="_blank">Neues Fenster</a>
<a class="pane" id="nav" href="/nav?s={session}&n=0">Navigation</a>
{body}
</body></html>
"""


class Recorder:
    """What the server saw, with arrival times on the monotonic clock."""

    def __init__(self):
        self.cond = threading.Condition()
        self.events = []  # (time, session, kind, name, n)

    def add(self, session, kind, name, n):
        with self.cond:
            self.events.append((time.monotonic(), session, kind, name, n))
            self.cond.notify_all()

    def find(self, session, kind, name, n=None):
        for t, s, k, e, num in self.events:
            if s == session and k == kind and e == name and (n is None or num == n):
                return t
        return None

    def wait(self, session, kind, name, n, timeout):
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                t = self.find(session, kind, name, n)
                if t is not None:
                    return t
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("no %s %s n=%s for %s" % (kind, name, n, session))
                self.cond.wait(left)


def make_handler(recorder, start_body, nav_body, navigations):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def params(self):
            url = urllib.parse.urlsplit(self.path)
            q = urllib.parse.parse_qs(url.query)
            session = q.get("s", [""])[0]
            try:
                n = int(q.get("n", ["0"])[0])
            except ValueError:
                n = 0
            return url.path, session, q.get("ev", [""])[0], n

        def send(self, code, body=b"", ctype="text/html; charset=utf-8"):
            self.send_response(code)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            # Every load reaches the server, also with a warm disk cache.
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            if body:
                self.wfile.write(body)

        def do_GET(self):
            path, session, _, n = self.params()
            # Only the runner's own names are served; the session goes into the page only as
            # the digits and letters the runner made it of.
            if not session.replace("-", "").isalnum():
                self.send(404)
                return
            recorder.add(session, "get", path, n)
            if path == "/start":
                page = PAGE.format(title="Startseite", session=session, event="load", n=0, then="",
                                   next_popup=1, body=start_body)
            elif path == "/popup":
                page = PAGE.format(title="Fenster %d" % n, session=session, event="popup", n=n, then="",
                                   next_popup=n + 1, body=start_body)
            elif path == "/nav":
                then = ""
                if n < navigations:
                    then = ";location.href='/nav?s=%s&n=%d'" % (session, n + 1)
                page = PAGE.format(title="Seite %d" % n, session=session, event="nav", n=n, then=then,
                                   next_popup=1, body=nav_body)
            else:
                self.send(404)
                return
            self.send(200, page.encode("utf-8"))

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)
            path, session, event, n = self.params()
            if path == "/cb":
                recorder.add(session, "cb", event, n)
            self.send(204)

    return Handler


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a program that is stopped drops its connections; that is no fault here


# --------------------------------------------------------------------------- X display

class XWatcher:
    """Records every top-level window that gets mapped: time, title, geometry."""

    DestroyNotify = 17
    UnmapNotify = 18
    MapNotify = 19
    SubstructureNotifyMask = 1 << 19

    def __init__(self, display):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window may be gone by the time it is asked about; Xlib's default handler would end
        # the whole runner for that.
        self._ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._ignore_errors)
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open X display " + display)
        self.root = x.XDefaultRootWindow(self.dpy)
        self.net_wm_name = x.XInternAtom(self.dpy, b"_NET_WM_NAME", 0)
        self.wm_name = x.XInternAtom(self.dpy, b"WM_NAME", 0)
        x.XSelectInput(self.dpy, self.root, self.SubstructureNotifyMask)
        self.cond = threading.Condition()
        self.maps = []  # dicts: t, wid, title, x, y, w, h
        self.gone = []  # (time, wid) of windows unmapped or destroyed
        self.stopping = False
        self.thread = threading.Thread(target=self._loop, daemon=True)
        self.thread.start()

    def close(self):
        """Lets go of the display before the server goes: Xlib ends the process on a lost one."""
        self.stopping = True
        self.thread.join()
        self.x.XCloseDisplay(self.dpy)

    def _title(self, wid):
        for atom in (self.net_wm_name, self.wm_name):
            actual_type, fmt = ctypes.c_ulong(), ctypes.c_int()
            nitems, after = ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.POINTER(ctypes.c_ubyte)()
            status = self.x.XGetWindowProperty(self.dpy, wid, atom, 0, 1024, 0, 0, ctypes.byref(actual_type),
                                               ctypes.byref(fmt), ctypes.byref(nitems), ctypes.byref(after),
                                               ctypes.byref(data))
            if status == 0 and data:
                raw = bytes(data[: nitems.value]) if fmt.value == 8 else b""
                self.x.XFree(data)
                if raw:
                    return raw.decode("utf-8", "replace")
        return ""

    def _loop(self):
        event = (ctypes.c_long * 24)()
        attrs = (ctypes.c_int * 64)()
        fd = self.x.XConnectionNumber(self.dpy)
        while not self.stopping:
            if not self.x.XPending(self.dpy):
                select.select([fd], [], [], 0.2)
                continue
            self.x.XNextEvent(self.dpy, event)
            t = time.monotonic()
            kind = event[0] & 0xFFFFFFFF
            wid = event[5] & 0xFFFFFFFFFFFFFFFF
            if kind in (self.UnmapNotify, self.DestroyNotify):
                with self.cond:
                    self.gone.append((t, wid))
                continue
            if kind != self.MapNotify or event[6] & 0xFFFFFFFF:
                continue  # not a map, or an override-redirect window (menu, tooltip)
            if not self.x.XGetWindowAttributes(self.dpy, wid, attrs):
                continue  # gone already
            entry = {"t": t, "wid": wid, "title": self._title(wid),
                     "x": attrs[0], "y": attrs[1], "w": attrs[2], "h": attrs[3]}
            with self.cond:
                self.maps.append(entry)
                self.cond.notify_all()

    def wait_map(self, since, titles, count, timeout):
        """The count-th window with one of titles mapped after since."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                found = [m for m in self.maps if m["t"] >= since and m["title"] in titles]
                if len(found) >= count:
                    return found[count - 1]
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("window %r no. %d not mapped" % (titles, count))
                self.cond.wait(left)

    def find_map(self, since, titles):
        with self.cond:
            found = [m for m in self.maps if m["t"] >= since and m["title"] in titles]
        return found[0] if found else None

    def first_gone(self, wid, since):
        with self.cond:
            times = [t for t, w in self.gone if w == wid and t >= since]
        return times[0] if times else None

    def first_map(self, since, until):
        with self.cond:
            found = [m for m in self.maps if since <= m["t"] <= until]
        return found[0] if found else None


class ReadWatcher:
    """Notes when files in a directory are read (inotify through ctypes). The program reads
    StartSite.brw right before it asks its engine for the start page, and the splash wait
    begins right after that. The runner itself only writes the file, so its own access is
    not taken for the program's."""

    IN_ACCESS = 0x01

    def __init__(self, directory):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, directory.encode(), self.IN_ACCESS) < 0:
            raise OSError(ctypes.get_errno(), "inotify on " + directory)
        self.lock = threading.Lock()
        self.reads = []  # (time, name)
        threading.Thread(target=self._loop, daemon=True).start()

    def _loop(self):
        while True:
            select.select([self.fd], [], [])
            t = time.monotonic()
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                continue
            pos = 0
            while pos + 16 <= len(data):
                _, _, _, size = struct.unpack_from("iIII", data, pos)
                name = data[pos + 16:pos + 16 + size].rstrip(b"\0").decode("utf-8", "replace")
                with self.lock:
                    self.reads.append((t, name))
                pos += 16 + size

    def first_read(self, name, since):
        with self.lock:
            times = [t for t, n in self.reads if n == name and t >= since]
        return times[0] if times else None


def start_xvfb():
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def click(display, x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True,
                   env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL)


# --------------------------------------------------------------------------- processes

def children_map():
    kids = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        kids.setdefault(ppid, []).append(int(name))
    return kids


def process_tree(pid):
    kids = children_map()
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(kids.get(p, []))
    return tree


def memory_mib(pid):
    """PSS of pid and all its descendants, and the part of it that is anonymous memory
    (Pss_Anon), in MiB, in all and by process kind. Pages of files (the engine's libraries
    above all) are shared with every other process that maps them, so the PSS of a tree
    drops while other programs of the engine run; its anonymous memory is shared with
    nothing outside the tree and does not move with them."""
    pss = anon = 0
    by_kind = {}
    for p, kind in process_kinds(pid).items():
        p_pss = p_anon = 0
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        p_pss = int(line.split()[1])
                    elif line.startswith("Pss_Anon:"):
                        p_anon = int(line.split()[1])
        except OSError:
            continue  # the process ended meanwhile
        pss += p_pss
        anon += p_anon
        k = by_kind.setdefault(kind, [0.0, 0.0])
        k[0] += p_pss / 1024.0
        k[1] += p_anon / 1024.0
    return pss / 1024.0, anon / 1024.0, by_kind


def save_smaps(pid, path):
    """Keeps the full smaps of every process of the tree, for a closer look afterwards."""
    with open(path, "w") as out:
        for p, kind in process_kinds(pid).items():
            try:
                with open("/proc/%d/smaps" % p) as f:
                    out.write("### pid %d %s\n" % (p, kind))
                    out.write(f.read())
            except OSError:
                pass


def engine_users_outside(pid):
    """Processes outside the tree under pid that map the engine's library. They share its
    pages with the tree and so lower the tree's PSS: a run with them is less comparable."""
    tree = set(process_tree(pid))
    count = 0
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in tree:
            continue
        try:
            with open("/proc/%s/maps" % name) as f:
                if "libQt6WebEngineCore" in f.read():
                    count += 1
        except OSError:
            continue
    return count


def process_kinds(pid):
    """Each process of the tree under pid with its kind: the program itself, and the
    engine's helpers by their --type; a renderer is forked by the zygote without a new
    command line, so a zygote's child is taken for one."""
    kinds = {}

    def walk(p, parent_kind, kids):
        kind = "program"
        if parent_kind is not None:
            try:
                with open("/proc/%d/cmdline" % p, "rb") as f:
                    args = f.read().split(b"\0")
            except OSError:
                return
            kind = "other"
            for arg in args:
                if arg.startswith(b"--type="):
                    kind = arg[7:].decode()
            if kind == "zygote" and parent_kind in ("zygote", "renderer"):
                kind = "renderer"
        kinds[p] = kind
        for child in kids.get(p, []):
            walk(child, kind, kids)

    walk(pid, None, children_map())
    return kinds


def cpu_by_kind(pid):
    """CPU seconds (user and system) used so far by the tree under pid, by process kind."""
    tick = os.sysconf("SC_CLK_TCK")
    total = {}
    for p, kind in process_kinds(pid).items():
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # utime and stime are fields 14 and 15 of stat, 11 and 12 after the command name.
        total[kind] = total.get(kind, 0.0) + (int(fields[11]) + int(fields[12])) / tick
    return total


def cpu_delta(before, after):
    return {k: after.get(k, 0.0) - before.get(k, 0.0) for k in after}


def tree_cpu(pid):
    """CPU seconds of the tree under pid so far, with what its ended and reaped processes used."""
    tick = os.sysconf("SC_CLK_TCK")
    total = 0.0
    for p in process_tree(pid):
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += sum(int(v) for v in fields[11:15]) / tick
    return total


def process_cpu(pid):
    """CPU seconds (user and system) of one process so far; 0 when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class LoadMeter:
    """How much of the machine other work took while a program ran.

    The kernel's /proc/stat counts the busy time of all processors (user, nice, system,
    interrupts and steal, the time a hypervisor gave to other guests). Taking away what the
    program's own process tree, the runner, its helpers (xdotool) and the Xvfb server used in
    the same interval leaves the other work on the machine, in processors busy on average
    ("foreign cores"). That is a direct reading of what competes with the program, measured
    around each round itself, where the load average lags by a minute and a control
    measurement would take time of its own and still miss a build that starts right after it."""

    def __init__(self, xvfb_pid):
        self.xvfb_pid = xvfb_pid
        self.tick = os.sysconf("SC_CLK_TCK")

    def snapshot(self, tree_cpu=0.0):
        with open("/proc/stat") as f:
            fields = [int(v) for v in f.readline().split()[1:]]
        user, nice, system, idle, iowait, irq, softirq, steal = (fields + [0] * 8)[:8]
        t = os.times()
        return {"t": time.monotonic(), "busy": (user + nice + system + irq + softirq + steal) / self.tick,
                "all": (user + nice + system + idle + iowait + irq + softirq + steal) / self.tick,
                "steal": steal / self.tick, "own": t.user + t.system + t.children_user + t.children_system
                + process_cpu(self.xvfb_pid) + tree_cpu}

    @staticmethod
    def foreign(a, b):
        """Cores busy with other work between the snapshots a and b, and the share of the
        processors' time stolen by the hypervisor."""
        wall = max(b["t"] - a["t"], 1e-3)
        other = (b["busy"] - a["busy"]) - (b["own"] - a["own"])
        total = max(b["all"] - a["all"], 1e-3)
        return max(0.0, other / wall), (b["steal"] - a["steal"]) / total


def stop_tree(proc):
    tree = process_tree(proc.pid)
    for p in tree:
        try:
            os.kill(p, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    deadline = time.monotonic() + 10
    for p in tree:
        while os.path.exists("/proc/%d" % p) and time.monotonic() < deadline:
            try:
                with open("/proc/%d/stat" % p) as f:
                    if f.read().split(")")[-1].split()[0] == "Z":
                        break
            except OSError:
                break
            time.sleep(0.05)
        if os.path.exists("/proc/%d" % p):
            try:
                os.kill(p, signal.SIGKILL)
            except ProcessLookupError:
                pass


# --------------------------------------------------------------------------- one run

class Bench:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build_dir)
        self.ours_bin = os.path.join(self.build, "bin", "zarvobrowser")
        self.base_bin = os.path.join(self.build, "bench", "zarvo_baseline")
        for path in (self.ours_bin, self.base_bin):
            if not os.access(path, os.X_OK):
                sys.exit("missing %s: build it first (bench/run.sh does)" % path)
        self.tmp = tempfile.mkdtemp(prefix="zarvo-bench-")
        self.recorder = Recorder()
        self.current = None
        handler = make_handler(self.recorder, filler(args.page_kib), filler(args.nav_page_kib), args.navigations)
        self.server = QuietServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.xvfb, self.display = start_xvfb()
        self.x = XWatcher(self.display)
        self.meter = LoadMeter(self.xvfb.pid)
        for program in (OURS, BASE):
            os.makedirs(os.path.join(self.tmp, "work-" + program))
        self.reads = ReadWatcher(os.path.join(self.tmp, "work-" + OURS))
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "QTWEBENGINE_")) and k not in ("WAYLAND_DISPLAY",)}
        env.update(DISPLAY=self.display, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        if os.geteuid() == 0:
            # The engine's sandbox cannot run as root; both programs run without it alike.
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        if args.chromium_flags:
            env["QTWEBENGINE_CHROMIUM_FLAGS"] = args.chromium_flags
        self.env = env

    def close(self):
        if self.current is not None:
            stop_tree(self.current)
        self.server.shutdown()
        self.x.close()
        self.xvfb.terminate()
        try:
            self.xvfb.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
        if not self.args.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def launch(self, program, session, home=None):
        url = "http://127.0.0.1:%d/start?s=%s" % (self.port, session)
        work = os.path.join(self.tmp, "work-" + program)
        log = open(os.path.join(self.tmp, "%s.log" % session), "wb")
        if program == OURS:
            with open(os.path.join(work, "StartSite.brw"), "wb") as f:
                f.write(url.encode("ascii") + b"\r\n")
            cmd = [self.ours_bin]
        else:
            cmd = [self.base_bin, url]
        if self.args.wrap:
            # A profiler or tracer in front of both programs alike; the figures then include it.
            cmd = [w.format(session=session, tmp=self.tmp) for w in self.args.wrap.split()] + cmd
        t0 = time.monotonic()
        env = self.env if home is None else dict(self.env, HOME=home)
        proc = subprocess.Popen(cmd, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True)
        log.close()
        return proc, t0

    def click_until(self, window, across, happened):
        """Clicks into window at the fraction across of its width until happened(time of the
        click) gives something. A page that has just loaded may not take clicks yet; each
        further click waits long enough that a slow but taken click is not doubled. Returns
        the time of the click that worked and the number of clicks."""
        for tries in range(1, 4):
            since = time.monotonic()
            click(self.display, window["x"] + int(window["w"] * across), window["y"] + window["h"] // 2)
            deadline = since + self.args.click_wait
            while time.monotonic() < deadline:
                if happened(since) is not None:
                    return since, tries
                time.sleep(0.02)
        raise TimeoutError("clicks into %r went unanswered" % window["title"])

    def run_once(self, program, session):
        a = self.args
        main_titles = (OURS_TITLE,) if program == OURS else (BASE_TITLE,)
        more_titles = (OURS_POPUP_TITLE,) if program == OURS else (BASE_TITLE,)
        rec = self.recorder
        m0 = self.meter.snapshot()
        proc, t0 = self.launch(program, session)
        self.current = proc
        r = {"program": program, "session": session}
        try:
            t_load = rec.wait(session, "cb", "load", 0, a.timeout)
            m_load = self.meter.snapshot(tree_cpu(proc.pid))
            r["foreign_start"], r["steal_start"] = self.meter.foreign(m0, m_load)
            load_cpu = cpu_by_kind(proc.pid)
            main = self.x.wait_map(t0, main_titles, 1, a.timeout)
            t_req = rec.find(session, "get", "/start")
            first = self.x.first_map(t0, main["t"])
            r["load_cpu"] = load_cpu
            # The splash screen closes right when the wait ends; the main window should follow.
            t_splash_gone = self.x.first_gone(first["wid"], t0) if program == OURS and first else None
            r["splash_closed"] = (t_splash_gone - t0) if t_splash_gone else None
            t_read = self.reads.first_read("StartSite.brw", t0) if program == OURS else None
            r["start_file_read"] = (t_read - t0) if t_read else None
            r.update(load=t_load - t0, shown=main["t"] - t0, request=t_req - t0,
                     first_window=(first["t"] - t0) if first else None,
                     shown_after_load=main["t"] >= t_load)

            time.sleep(max(0.0, max(t_load, main["t"]) + a.settle - time.monotonic()))
            r["pss1"], r["anon1"], r["mem1"] = memory_mib(proc.pid)
            if a.keep:
                save_smaps(proc.pid, os.path.join(self.tmp, session + "-1.smaps"))
            r["outside1"] = engine_users_outside(proc.pid)

            newest, clicks = main, 0
            for k in range(1, a.windows + 1):
                # The left half of every page is a target=_blank link.
                since, tries = self.click_until(newest, 0.25,
                                                lambda t: self.x.find_map(t, more_titles))
                clicks += tries
                t_popup = rec.wait(session, "cb", "popup", k, a.timeout)
                newest = self.x.wait_map(since, more_titles, 1, a.timeout)
                r["window%d" % k] = t_popup - since
            time.sleep(max(0.0, t_popup + a.settle - time.monotonic()))
            r["pss5"], r["anon5"], r["mem5"] = memory_mib(proc.pid)
            if a.keep:
                save_smaps(proc.pid, os.path.join(self.tmp, session + "-5.smaps"))
            r["outside5"] = engine_users_outside(proc.pid)
            r["per_window"] = (r["pss5"] - r["pss1"]) / a.windows
            r["anon_per_window"] = (r["anon5"] - r["anon1"]) / a.windows
            r["processes"] = len(process_tree(proc.pid))
            # A click taken twice would show as a second page with the same number.
            r["windows_opened"] = len([e for e in rec.events if e[1] == session and e[3] == "popup"])
            r["clicks"] = clicks

            # The right half starts the chain of navigations in the newest window.
            cpu_before = cpu_by_kind(proc.pid)
            m_nav = self.meter.snapshot(tree_cpu(proc.pid))
            self.click_until(newest, 0.75, lambda t: rec.find(session, "get", "/nav", 0))
            t_last = rec.wait(session, "cb", "nav", a.navigations, a.timeout + a.navigations)
            r["nav_cpu"] = cpu_delta(cpu_before, cpu_by_kind(proc.pid))
            m_end = self.meter.snapshot(tree_cpu(proc.pid))
            r["foreign_nav"], r["steal_nav"] = self.meter.foreign(m_nav, m_end)
            r["foreign_all"], r["steal_all"] = self.meter.foreign(m0, m_end)
            times = [rec.find(session, "cb", "nav", n) for n in range(a.navigations + 1)]
            steps = [b - c for b, c in zip(times[1:], times[:-1])]
            r["nav_median"] = statistics.median(steps)
            r["t0"], r["nav_span"] = t0, [times[0], t_last]
            r["nav_mean"] = (t_last - times[0]) / a.navigations
        finally:
            stop_tree(proc)
            self.current = None
        return r

    def run_fresh(self, program, session):
        """Start-up with a fresh profile, as on the first run on a new machine: an empty home
        directory, so the engine makes its profile, caches and settings from nothing. Timed to
        the first page's onload only."""
        a = self.args
        home = os.path.join(self.tmp, "fresh-" + session)
        os.makedirs(home)
        m0 = self.meter.snapshot()
        proc, t0 = self.launch(program, session, home)
        self.current = proc
        try:
            t_load = self.recorder.wait(session, "cb", "load", 0, a.timeout)
            m_load = self.meter.snapshot(tree_cpu(proc.pid))
        finally:
            stop_tree(proc)
            self.current = None
        shutil.rmtree(home, ignore_errors=True)
        foreign, steal = self.meter.foreign(m0, m_load)
        return {"fresh_load": t_load - t0, "foreign_fresh": foreign, "steal_fresh": steal}

    def wait_for_quiet(self, started):
        """Before each round: while other work takes more than --max-foreign cores, waits
        for it to pass, a second at a time, up to --quiet-wait seconds and never beyond the time
        budget. Returns the seconds waited."""
        a = self.args
        t_start = time.monotonic()
        while time.monotonic() - t_start < a.quiet_wait and time.monotonic() - started < a.budget:
            before = self.meter.snapshot()
            time.sleep(1.0)
            if self.meter.foreign(before, self.meter.snapshot())[0] <= a.max_foreign:
                break
        waited = time.monotonic() - t_start
        if waited > 1.5:
            print("  waited %.0f s for other work on the machine to pass" % waited, flush=True)
        return waited

    def run(self):
        """Rounds of the two programs in turn: in each, a start with a fresh profile of ours,
        then of the baseline, then the full run of ours, then of the baseline. Each round of
        ours is paired with the baseline's right after it. A round that the machine's other
        work made unusable is flagged, and a further round is run in its stead while the time
        budget lasts."""
        a = self.args
        programs = (a.only,) if a.only else (OURS, BASE)
        rounds = []
        started = time.monotonic()
        rnd = counted = usable = 0
        while True:
            warm_up = rnd < a.warmup
            if not warm_up:
                if usable >= a.rounds or counted >= a.rounds + a.max_extra:
                    break
                if counted >= a.rounds:
                    per_round = (time.monotonic() - started) / rnd
                    if time.monotonic() - started + per_round > a.budget:
                        print("  time budget of %.0f s used up: no further round" % a.budget, flush=True)
                        break
            entry = {"round": rnd, "counted": not warm_up, "runs": {}}
            entry["waited"] = self.wait_for_quiet(started)
            fresh = {}
            for program in programs:
                fresh[program] = self.run_fresh(program, "%s-%df" % (program, rnd))
                time.sleep(a.pause)
            for program in programs:
                session = "%s-%d" % (program, rnd)
                r = self.run_once(program, session)
                r.update(fresh[program])
                r["counted"] = not warm_up
                entry["runs"][program] = r
                print("  %-8s round %d%s: load %.3f s (fresh profile %.3f s), shown %.3f s, PSS %.0f / %.0f MiB, "
                      "anon %.0f / %.0f MiB (program process %.0f), nav %.1f ms, other work %.2f / %.2f / %.2f "
                      "cores (start-up / navigations / all)"
                      % (program, rnd, "" if not warm_up else " (warm-up)", r["load"], r["fresh_load"], r["shown"],
                         r["pss1"], r["pss5"], r["anon1"], r["anon5"], r["mem1"].get("program", [0, 0])[1],
                         r["nav_median"] * 1000, r["foreign_start"], r["foreign_nav"], r["foreign_all"]),
                      flush=True)
                if r["windows_opened"] != a.windows:
                    print("    warning: %d further windows came up instead of %d; its memory figures are off"
                          % (r["windows_opened"], a.windows), flush=True)
                time.sleep(a.pause)
            entry["unusable"] = unusable_reasons(entry["runs"], a)
            if entry["unusable"]:
                print("    round %d unusable: %s" % (rnd, "; ".join(entry["unusable"])), flush=True)
            if not warm_up:
                counted += 1
                usable += 0 if entry["unusable"] else 1
            rounds.append(entry)
            rnd += 1
        return rounds


# --------------------------------------------------------------------------- report

def unusable_reasons(runs, args):
    """Why the machine's load made a round unusable: other work above --max-foreign cores
    during a timed part of either program's run, or the hypervisor taking more than
    --max-steal of the processors' time."""
    reasons = []
    for program, r in runs.items():
        parts = ["%s %.2f" % (part, r[key]) for key, part in
                 (("foreign_fresh", "fresh start-up"), ("foreign_start", "start-up"),
                  ("foreign_nav", "navigations"), ("foreign_all", "whole run")) if r[key] > args.max_foreign]
        if parts:
            reasons.append("%s: other work in cores, %s" % (program, ", ".join(parts)))
        steal = max(r[k] for k in ("steal_fresh", "steal_start", "steal_nav", "steal_all"))
        if steal > args.max_steal:
            reasons.append("%s: %.0f %% of the time stolen by the hypervisor" % (program, steal * 100))
    return reasons


def summary(values):
    return statistics.median(values), min(values), max(values)


def report(rounds, args, bookmarks):
    counted = [e for e in rounds if e["counted"] and OURS in e["runs"] and BASE in e["runs"]]
    if not counted:
        return "One program only: its figures are in the lines above."
    usable = [e for e in counted if not e["unusable"]]
    conclusive = len(usable) >= min(3, args.rounds)
    pairs = usable if conclusive else counted
    ours = [e["runs"][OURS] for e in pairs]
    base = [e["runs"][BASE] for e in pairs]
    lines = []
    add = lines.append
    add("ZARVOBrowser mini against the bare-engine baseline: %d counted rounds after %d warm-up, %d of them "
        "usable; each round of ours paired with the baseline's right after it." % (len(counted), args.warmup,
                                                                                   len(usable)))
    if conclusive:
        add("Figures from the %d usable pairs: medians [min–max]; the ratio is the median of the per-pair "
            "ratios [their min–max]." % len(pairs))
    else:
        add("**Not conclusive: fewer than %d rounds were usable (other work on the machine, see below); the "
            "figures are from all %d counted pairs.**" % (min(3, args.rounds), len(pairs)))
    add("")
    add("| figure | ours | bare engine | ratio [range] | target |")
    add("|---|---|---|---|---|")

    def cell(values, unit, fmt):
        m, lo, hi = summary(values)
        return ("%s %s [%s–%s]" % (fmt % m, unit, fmt % lo, fmt % hi)).replace("  ", " ").strip()

    def row(label, pick, unit="", fmt="%.0f", target=None):
        o = [pick(r) for r in ours]
        b = [pick(r) for r in base]
        ratios = [x / y for x, y in zip(o, b) if y]
        ratio_cell, goal = "", ""
        if ratios:
            m, lo, hi = summary(ratios)
            ratio_cell = "%.3f [%.3f–%.3f]" % (m, lo, hi)
            if target is not None:
                goal = "≤ %.2f: %s" % (target, verdict_of(ratios, target))
        add("| %s | %s | %s | %s | %s |" % (label, cell(o, unit, fmt), cell(b, unit, fmt), ratio_cell, goal))

    key = lambda k, scale=1.0: (lambda r: r[k] * scale)
    program_anon = lambda name: (lambda r: r[name].get("program", [0.0, 0.0])[1])
    row("start → first page loaded, warm profile", key("load", 1000), "ms", target=1.00)
    row("start → first page loaded, fresh profile", key("fresh_load", 1000), "ms", target=1.00)
    row("start → start page requested", key("request", 1000), "ms")
    row("start → first window mapped (splash in ours)", key("first_window", 1000), "ms")
    row("start → main window shown", key("shown", 1000), "ms")
    row("PSS, one main window", key("pss1"), "MiB", target=1.05)
    row("PSS, %d further windows" % args.windows, key("pss5"), "MiB")
    row("PSS per further window", key("per_window"), "MiB", "%.1f", target=0.50)
    row("anonymous memory, one main window", key("anon1"), "MiB", "%.1f")
    row("of it in the program's own process", program_anon("mem1"), "MiB", "%.1f", target=1.02)
    row("anonymous memory per further window", key("anon_per_window"), "MiB", "%.1f")
    row("processes in the tree, %d windows" % (args.windows + 1), key("processes"))
    row("time per navigation (median of %d)" % args.navigations, key("nav_median", 1000), "ms", "%.1f", target=1.05)
    row("time per navigation (mean)", key("nav_mean", 1000), "ms", "%.1f")

    closed = [r for r in ours if r["splash_closed"] is not None]
    before = sum(1 for r in ours if r["shown_after_load"])
    add("")
    add("- page complete when the main window appears: %d of %d runs (%s)"
        % (before, len(ours), verdict(before == len(ours))))
    if closed:
        late = summary([(r["shown"] - r["splash_closed"]) * 1000 for r in closed])
        add("- splash screen closed → main window shown: %.0f ms [%.0f–%.0f] (≤ 50 ms: %s)"
            % (late + (verdict(late[0] <= 50),)))
    read = [r for r in ours if r["start_file_read"] is not None]
    if read:
        add("- start → StartSite.brw read (ours): %.0f ms [%.0f–%.0f]"
            % summary([r["start_file_read"] * 1000 for r in read]))
    outside = lambda runs: sum(1 for r in runs if r["outside1"] or r["outside5"])
    add("- runs with other programs of the engine running at a memory reading: ours %d, baseline %d (they "
        "share the engine library's pages and so lower PSS; the anonymous part does not move)"
        % (outside(ours), outside(base)))

    for mem, label in (("mem1", "PSS / anonymous MiB by process, one main window"),
                       ("mem5", "PSS / anonymous MiB by process, %d further windows" % args.windows)):
        kinds = sorted({k for r in ours + base for k in r[mem]})
        add("")
        add("| %s | ours | bare engine |" % label)
        add("|---|---|---|")
        for kind in kinds:
            cells = []
            for runs in (ours, base):
                p = statistics.median(r[mem].get(kind, [0, 0])[0] for r in runs)
                u = statistics.median(r[mem].get(kind, [0, 0])[1] for r in runs)
                cells.append("%.1f / %.1f" % (p, u))
            add("| %s | %s | %s |" % (kind, cells[0], cells[1]))
    for cpu, label in (("load_cpu", "CPU ms up to the first page loaded"),
                       ("nav_cpu", "CPU ms over the %d navigations" % args.navigations)):
        kinds = sorted({k for r in ours + base for k in r[cpu]})
        add("")
        add("| %s, by process | ours | bare engine | ratio |" % label)
        add("|---|---|---|---|")
        for kind in kinds + ["all"]:
            pick = (lambda r: sum(r[cpu].values())) if kind == "all" else (lambda r: r[cpu].get(kind, 0.0))
            o = statistics.median(pick(r) * 1000 for r in ours)
            b = statistics.median(pick(r) * 1000 for r in base)
            add("| %s | %.0f | %.0f | %s |" % (kind, o, b, "%.3f" % (o / b) if b else "–"))

    add("")
    add("Other work on the machine per round, in processors busy beyond the two programs, the runner and "
        "Xvfb (/proc/stat); a round is unusable above %.2f cores in a timed part or %.0f %% steal:"
        % (args.max_foreign, args.max_steal * 100))
    add("")
    add("| round | ours: fresh / start-up / navigations / all | bare engine: fresh / start-up / navigations / all "
        "| usable |")
    add("|---|---|---|---|")
    for e in counted:
        cells = ["%.2f / %.2f / %.2f / %.2f" % tuple(e["runs"][p][k] for k in
                                                      ("foreign_fresh", "foreign_start", "foreign_nav",
                                                       "foreign_all")) for p in (OURS, BASE)]
        add("| %d | %s | %s | %s |" % (e["round"], cells[0], cells[1],
                                       "yes" if not e["unusable"] else "no (%s)" % "; ".join(e["unusable"])))

    if bookmarks is not None:
        add("")
        add("Bookmark file at 32,767 entries (bench_bookmarks):")
        add("")
        add("```")
        lines.extend(l for l in bookmarks.splitlines() if l.strip())
        add("```")
    return "\n".join(lines)


def verdict_of(ratios, target):
    """met when every pair meets the target; met on the median when most do; missed otherwise."""
    above = sum(1 for x in ratios if x > target)
    if not above:
        return "met (every pair)"
    if statistics.median(ratios) <= target:
        return "met on the median (%d of %d pairs above)" % (above, len(ratios))
    return "MISSED"


def verdict(ok):
    return "met" if ok else "MISSED"


def run_bookmarks(build):
    path = os.path.join(build, "bench", "bench_bookmarks")
    if not os.access(path, os.X_OK):
        return None
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    with tempfile.TemporaryDirectory(prefix="zarvo-bench-bm-") as cwd:
        runtime = os.path.join(cwd, "runtime")
        os.makedirs(runtime, mode=0o700)
        env.setdefault("XDG_RUNTIME_DIR", runtime)
        done = subprocess.run([path], cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=300)
    text = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0:
        text += "\n(bench_bookmarks ended with exit code %d)" % done.returncode
    return text


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build-dir", required=True)
    p.add_argument("--rounds", type=int, default=5, help="usable rounds wanted")
    p.add_argument("--max-extra", type=int, default=3,
                   help="further rounds at most in place of unusable ones, while --budget lasts")
    p.add_argument("--budget", type=float, default=480.0,
                   help="seconds after which no further round starts in place of an unusable one")
    p.add_argument("--max-foreign", type=float, default=0.5,
                   help="other work on the machine, in busy processors, above which a round is unusable")
    p.add_argument("--quiet-wait", type=float, default=20.0,
                   help="seconds a round waits at most for other work on the machine to pass")
    p.add_argument("--max-steal", type=float, default=0.05,
                   help="share of processor time stolen by the hypervisor above which a round is unusable")
    p.add_argument("--warmup", type=int, default=1)
    p.add_argument("--windows", type=int, default=4, help="further windows opened by clicks")
    p.add_argument("--navigations", type=int, default=50)
    p.add_argument("--page-kib", type=int, default=200, help="size of the start and pop-up pages")
    p.add_argument("--nav-page-kib", type=int, default=4, help="size of each page of the navigation chain")
    p.add_argument("--settle", type=float, default=2.0, help="seconds after a load before PSS is read")
    p.add_argument("--pause", type=float, default=1.0, help="seconds between two runs")
    p.add_argument("--timeout", type=float, default=30.0)
    p.add_argument("--click-wait", type=float, default=8.0, help="seconds to wait for a click's window")
    p.add_argument("--chromium-flags", default="", help="QTWEBENGINE_CHROMIUM_FLAGS for both programs")
    p.add_argument("--wrap", default="",
                   help="command put in front of both programs, e.g. 'strace -f -ttt -o {tmp}/{session}.strace'")
    p.add_argument("--only", choices=(OURS, BASE), help="run one of the two programs only (for profiling)")
    p.add_argument("--json", help="write every run's figures to this file")
    p.add_argument("--keep", action="store_true", help="keep the temporary directory (logs, profiles)")
    args = p.parse_args()

    # A runner stopped from outside still takes its programs and its display down with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    bench = Bench(args)
    print("Display %s, pages on 127.0.0.1:%d, work in %s, load average %.2f"
          % (bench.display, bench.port, bench.tmp, os.getloadavg()[0]), flush=True)
    try:
        rounds = bench.run()
    finally:
        bench.close()
    bookmarks = run_bookmarks(bench.build)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"args": vars(args), "rounds": rounds, "bookmarks": bookmarks}, f, indent=1)
    print("load average at the end %.2f" % os.getloadavg()[0])
    print()
    print(report(rounds, args, bookmarks))


if __name__ == "__main__":
    main()
