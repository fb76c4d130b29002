"""The process tree of a program and what it uses, read with psutil: PSS and its anonymous
part, CPU time by kind of process, and the other work on the machine around it."""

import os
import signal
import subprocess
import time

import psutil


def process_tree(pid):
    """The process pid and all its descendants; empty when pid is gone."""
    try:
        root = psutil.Process(pid)
        return [root] + root.children(recursive=True)
    except psutil.NoSuchProcess:
        return []


def process_kinds(pid):
    """Each process of the tree under pid with its kind, as (process, kind) pairs: the program
    itself, and the engine's helpers by their --type; a renderer is forked by the zygote
    without a new command line, so a zygote's child is taken for one."""
    tree = process_tree(pid)
    kids = {}
    for p in tree[1:]:
        try:
            kids.setdefault(p.ppid(), []).append(p)
        except psutil.NoSuchProcess:
            continue
    kinds = []

    def walk(p, parent_kind):
        kind = "program"
        if parent_kind is not None:
            try:
                args = p.cmdline()
            except psutil.Error:
                return
            kind = "other"
            for arg in args:
                if arg.startswith("--type="):
                    kind = arg[7:]
            # The engine's utility processes by what they run (the network service, audio, ...).
            for arg in args:
                if kind == "utility" and arg.startswith("--utility-sub-type="):
                    kind = "utility:" + arg[19:].split(".")[0]
            if kind == "zygote" and parent_kind in ("zygote", "renderer"):
                kind = "renderer"
        kinds.append((p, kind))
        for child in kids.get(p.pid, []):
            walk(child, kind)

    if tree:
        walk(tree[0], None)
    return kinds


def pss_anon(p):
    """The anonymous part of the PSS of p in bytes (Pss_Anon), which psutil does not give."""
    with open("/proc/%d/smaps_rollup" % p.pid, "rb") as f:
        for line in f:
            if line.startswith(b"Pss_Anon:"):
                return int(line.split()[1]) * 1024
    return 0


def memory_mib(pid):
    """PSS of pid and all its descendants, and the part of it that is anonymous memory
    (Pss_Anon), in MiB, in all and by process kind. Pages of files (the engine's libraries
    above all) are shared with every other process that maps them, so the PSS of a tree
    drops while other programs of the engine run; its anonymous memory is shared with
    nothing outside the tree and does not move with them."""
    mib = 1024.0 * 1024.0
    pss = anon = 0
    by_kind = {}
    for p, kind in process_kinds(pid):
        try:
            p_pss = p.memory_full_info().pss
            p_anon = pss_anon(p)
        except (psutil.Error, OSError):
            continue  # the process ended meanwhile
        pss += p_pss
        anon += p_anon
        k = by_kind.setdefault(kind, [0.0, 0.0])
        k[0] += p_pss / mib
        k[1] += p_anon / mib
    return pss / mib, anon / mib, by_kind


def save_smaps(pid, path):
    """Keeps the full smaps of every process of the tree, as the kernel wrote it, for a closer
    look afterwards."""
    with open(path, "w") as out:
        for p, kind in process_kinds(pid):
            try:
                with open("/proc/%d/smaps" % p.pid) as f:
                    out.write("### pid %d %s\n" % (p.pid, kind))
                    out.write(f.read())
            except OSError:
                pass


def engine_users_outside(pid):
    """Processes outside the tree under pid that map the engine's library. They share its
    pages with the tree and so lower the tree's PSS: a run with them is less comparable.
    The list of mappings is read as text: psutil's memory_maps() would read every page
    table of every process on the machine (smaps) for a file name."""
    tree = {p.pid for p in process_tree(pid)}
    count = 0
    for other in psutil.pids():
        if other in tree:
            continue
        try:
            with open("/proc/%d/maps" % other) as f:
                if "libQt6WebEngineCore" in f.read():
                    count += 1
        except OSError:
            continue
    return count


def cpu_by_kind(pid):
    """CPU seconds (user and system) used so far by the tree under pid, by process kind."""
    total = {}
    for p, kind in process_kinds(pid):
        try:
            t = p.cpu_times()
        except psutil.Error:
            continue
        total[kind] = total.get(kind, 0.0) + t.user + t.system
    return total


def threads_cpu(pid):
    """CPU seconds used so far by each thread of the tree under pid, summed by process kind and
    thread name (/proc/PID/task/TID/comm, which the engine sets: CrBrowserMain, Chrome_IOThread,
    VizCompositorThread, Chrome_InProcGpuThread, ...), with the thread number taken off."""
    tick = float(os.sysconf("SC_CLK_TCK"))
    total = {}
    for p, kind in process_kinds(pid):
        task = "/proc/%d/task" % p.pid
        try:
            tids = os.listdir(task)
        except OSError:
            continue
        for tid in tids:
            try:
                with open("%s/%s/comm" % (task, tid)) as f:
                    name = f.read().strip()
                with open("%s/%s/stat" % (task, tid)) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            name = name.rstrip("0123456789").rstrip("/ ") or name
            seconds = (int(fields[11]) + int(fields[12])) / tick  # utime, stime
            key = "%s / %s" % (kind, name)
            total[key] = total.get(key, 0.0) + seconds
    return total


def cpu_delta(before, after):
    return {k: after.get(k, 0.0) - before.get(k, 0.0) for k in after}


def own_cpu(p):
    """CPU seconds of p with what its ended and reaped children used; 0 when p is gone."""
    try:
        t = p.cpu_times()
    except psutil.Error:
        return 0.0
    return t.user + t.system + t.children_user + t.children_system


def tree_cpu(pid):
    """CPU seconds of the tree under pid so far, with what its ended and reaped processes used."""
    return sum(own_cpu(p) for p in process_tree(pid))


class LoadMeter:
    """How much of the machine other work took while a program ran.

    The processors' busy time (user, nice, system, interrupts and steal, the time a hypervisor
    gave to other guests; psutil.cpu_times() from /proc/stat) less what the program's own
    process tree, the runner, its helpers (xdotool) and the Xvfb server used in the same
    interval leaves the other work on the machine, in processors busy on average ("foreign
    cores"). That is a direct reading of what competes with the program, measured around
    each round itself, where the load average lags by a minute and a control measurement
    would take time of its own and still miss a build that starts right after it."""

    def __init__(self, xvfb_pid):
        self.runner = psutil.Process()
        self.xvfb = psutil.Process(xvfb_pid)

    def snapshot(self, tree_cpu=0.0):
        c = psutil.cpu_times()
        busy = c.user + c.nice + c.system + c.irq + c.softirq + c.steal
        try:
            xvfb = self.xvfb.cpu_times()
            xvfb = xvfb.user + xvfb.system
        except psutil.Error:
            xvfb = 0.0
        return {"t": time.monotonic(), "busy": busy, "all": busy + c.idle + c.iowait, "steal": c.steal,
                "own": own_cpu(self.runner) + xvfb + tree_cpu}

    @staticmethod
    def foreign(a, b):
        """Cores busy with other work between the snapshots a and b, and the share of the
        processors' time stolen by the hypervisor."""
        wall = max(b["t"] - a["t"], 1e-3)
        other = (b["busy"] - a["busy"]) - (b["own"] - a["own"])
        total = max(b["all"] - a["all"], 1e-3)
        return max(0.0, other / wall), (b["steal"] - a["steal"]) / total


def _ended(p):
    """Whether p has exited (a zombie counts: only its parent's wait is left)."""
    try:
        return not p.is_running() or p.status() == psutil.STATUS_ZOMBIE
    except psutil.NoSuchProcess:
        return True


def stop_tree(proc):
    """Ends the program started as proc (a Popen) and every process under it: SIGTERM to all,
    SIGKILL to what is still there 10 s later."""
    tree = process_tree(proc.pid)
    for p in tree:
        try:
            p.send_signal(signal.SIGTERM)
        except psutil.NoSuchProcess:
            pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    deadline = time.monotonic() + 10
    for p in tree:
        while not _ended(p) and time.monotonic() < deadline:
            time.sleep(0.05)
        try:
            if p.is_running():
                p.kill()
        except psutil.NoSuchProcess:
            pass
