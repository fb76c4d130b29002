"""Reads of files in a directory, seen through inotify."""

import ctypes
import os
import select
import struct
import threading
import time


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
