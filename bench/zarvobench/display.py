"""The Xvfb display the programs run on: its start, the top-level windows mapped on it (seen
through the X server's map notifications with python-xlib) and clicks into them (xdotool)."""

import os
import select
import subprocess
import threading
import time

from Xlib import X, Xatom, error
from Xlib import display as xdisplay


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


class XWatcher:
    """Records every top-level window that gets mapped: time, title, geometry."""

    TITLE_BYTES = 4096  # the longest title read; ours are a few dozen bytes

    def __init__(self, display):
        try:
            self.dpy = xdisplay.Display(display)
        except (error.DisplayError, error.ConnectionClosedError) as e:
            raise RuntimeError("cannot open X display %s: %s" % (display, e))
        # A window may be gone by the time it is asked about: the requests below catch that
        # themselves, and errors of requests without a reply are of no interest.
        self.dpy.set_error_handler(lambda *args: None)
        self.root = self.dpy.screen().root
        self.display_name = display
        self.query_dpy = None
        self.net_wm_name = self.dpy.intern_atom("_NET_WM_NAME")
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.dpy.flush()
        self.cond = threading.Condition()
        self.maps = []  # dicts: t, wid, title, x, y, w, h
        self.gone = []  # (time, wid) of windows unmapped or destroyed
        self.stopping = False
        self.thread = threading.Thread(target=self._loop, daemon=True)
        self.thread.start()

    def close(self):
        """Lets go of the display before the server goes."""
        self.stopping = True
        self.thread.join()
        try:
            if self.query_dpy is not None:
                self.query_dpy.close()
            self.dpy.close()
        except error.ConnectionClosedError:
            pass

    def _title(self, window):
        """_NET_WM_NAME, else WM_NAME, as text; "" for a window without one or gone."""
        for atom in (self.net_wm_name, Xatom.WM_NAME):
            try:
                prop = window.get_property(atom, X.AnyPropertyType, 0, self.TITLE_BYTES // 4)
            except error.XError:
                continue
            if prop is not None and prop.format == 8 and prop.value:
                return bytes(prop.value).decode("utf-8", "replace")
        return ""

    def _loop(self):
        fd = self.dpy.fileno()
        while not self.stopping:
            try:
                if not self.dpy.pending_events():
                    select.select([fd], [], [], 0.2)
                    continue
                event = self.dpy.next_event()
            except error.ConnectionClosedError:
                return  # the display went away under the runner: nothing more to see
            t = time.monotonic()
            if event.type in (X.UnmapNotify, X.DestroyNotify):
                with self.cond:
                    self.gone.append((t, event.window.id))
                continue
            if event.type != X.MapNotify or event.override:
                continue  # not a map, or an override-redirect window (menu, tooltip)
            window = event.window
            try:
                geometry = window.get_geometry()
            except error.XError:
                continue  # gone already
            entry = {"t": t, "wid": window.id, "title": self._title(window),
                     "x": geometry.x, "y": geometry.y, "w": geometry.width, "h": geometry.height}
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

    def wait_match(self, since, match, count, timeout):
        """The count-th window mapped after since for which match(entry) is true: for a peer
        browser, whose window title is not known beforehand, a window of a browser's size."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                found = [m for m in self.maps if m["t"] >= since and match(m)]
                if len(found) >= count:
                    return found[count - 1]
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("no window of a browser's size mapped (%d wanted)" % count)
                # A window may grow after it was mapped: looked at again every 0.1 s.
                self.cond.wait(min(left, 0.1))

    def find_match(self, since, match):
        with self.cond:
            found = [m for m in self.maps if m["t"] >= since and match(m)]
        return found[0] if found else None

    def current(self, entry):
        """entry with the window's place and size as they are now (a browser may move or resize
        its window after mapping it), or as it was mapped when the window is gone."""
        # A connection of its own: the watcher's thread reads events on the other one.
        if self.query_dpy is None:
            self.query_dpy = xdisplay.Display(self.display_name)
            self.query_dpy.set_error_handler(lambda *args: None)
        try:
            window = self.query_dpy.create_resource_object("window", entry["wid"])
            geometry = window.get_geometry()
            # The root's origin in the window's coordinates: the window's place, negated.
            place = window.translate_coords(self.query_dpy.screen().root, 0, 0)
        except error.XError:
            return entry
        return dict(entry, x=-place.x, y=-place.y, w=geometry.width, h=geometry.height)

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
