"""Ours beside the bare baseline and the peer browsers from Debian's packages (bench/run.sh
--peers): every contender on the same Xvfb display, with the same pages from the runner's
server on 127.0.0.1, each in a home directory of its own, in rounds whose order rotates by one
contender each round, so that a busy stretch of the machine weighs on every contender alike.

A page counts as loaded when its onload handler's beacon reaches the runner, for every
contender alike. Further windows are opened by clicks (xdotool) on the page's left half, whose
click handler calls window.open with a window size (a plain target=_blank link would open a tab
in most peers); surf refuses that, and the click goes on to the link's target=_blank, which
surf opens in a new process and window of its own. The windows of ours and of the baseline are known by their titles; a peer's
window by its size (at least 500 × 300 pixels), since its title is not known beforehand."""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from . import BASE, BASE_TITLE, OURS, OURS_POPUP_TITLE, OURS_TITLE
from .display import XWatcher, click, start_xvfb
from .pages import Recorder, serve
from .processes import (LoadMeter, cpu_by_kind, cpu_delta, memory_mib, process_tree, stop_tree,
                        threads_cpu, tree_cpu)


def big_window(m):
    return m["w"] >= 500 and m["h"] >= 300


BIG = "big"  # a window of a browser's size, as it is now: some peers map theirs small and then resize


class Contender:
    """One program of the comparison: how it is started, and how its windows are known."""

    def __init__(self, name, label, command, main=BIG, more=BIG, needs=None, flags="", env=None,
                 prepare=None, variant=False):
        self.name = name
        self.label = label
        self.command = command  # (bench, url, home, work) -> argv
        self.main = main
        self.more = more
        self.needs = needs  # the executable that must be installed, for a peer
        self.flags = flags  # QTWEBENGINE_CHROMIUM_FLAGS of a variant of ours
        self.env = env or {}
        self.prepare = prepare  # (home) -> None: settings written before a start
        self.variant = variant  # ours with engine switches or Qt settings of its own


def _ours(bench, url, home, work):
    with open(os.path.join(work, "StartSite.brw"), "wb") as f:
        f.write(url.encode("ascii") + b"\r\n")
    return [bench.ours_bin]


def _chromium(bench, url, home, work):
    cmd = ["chromium"]
    if os.geteuid() == 0:
        # Chromium's sandbox cannot run as root either; only the peer in this benchmark gets this.
        cmd.append("--no-sandbox")
    return cmd + ["--user-data-dir=" + os.path.join(home, "chromium"), "--no-first-run",
                  "--no-default-browser-check", "--password-store=basic", url]


def _remove(*paths):
    for path in paths:
        try:
            os.remove(path)
        except FileNotFoundError:
            pass


def _epiphany_settings(home):
    """GNOME Web opens every new window as a tab unless told otherwise; its settings go to a
    file in its home (GSETTINGS_BACKEND=keyfile) instead of the session's dconf. The runner ends
    every browser with SIGTERM, which GNOME Web does not take for a normal end: its session is
    removed, or the next start would bring back every window of the last run."""
    profile = os.path.join(home, ".data", "epiphany")
    _remove(os.path.join(profile, "session_state.xml"), os.path.join(profile, "session_state.xml~"))
    folder = os.path.join(home, ".config", "glib-2.0", "settings")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "keyfile")
    if not os.path.exists(path):
        with open(path, "w") as f:
            f.write("[org/gnome/epiphany]\nnew-windows-in-tabs=false\n")


def _falkon_session(home):
    """Falkon takes the end by SIGTERM for a crash and offers to restore the last session on the
    next start: the session is removed and the profile marked as ended normally."""
    profile = os.path.join(home, ".config", "falkon", "profiles", "default")
    _remove(os.path.join(profile, "session.dat"), os.path.join(profile, "session.dat.old"))
    settings = os.path.join(profile, "settings.ini")
    if os.path.exists(settings):
        with open(settings) as f:
            text = f.read()
        with open(settings, "w") as f:
            f.write(text.replace("isRunning=true", "isRunning=false"))


def contenders(bench, variants):
    """Ours, the baseline, the peers, and the variants of ours (name=flags) to try engine
    switches against the unchanged program."""
    title = lambda *names: (lambda m: m["title"] in names)
    found = [
        Contender(OURS, "ours", _ours, title(OURS_TITLE), title(OURS_POPUP_TITLE)),
        Contender(BASE, "bare engine", lambda b, url, home, work: [b.base_bin, url], title(BASE_TITLE),
                  title(BASE_TITLE)),
        Contender("chromium", "Chromium", _chromium, needs="chromium"),
        Contender("falkon", "Falkon", lambda b, url, home, work: ["falkon", "--no-remote", url], needs="falkon",
                  prepare=_falkon_session),
        Contender("epiphany", "GNOME Web", lambda b, url, home, work: ["epiphany", url], needs="epiphany",
                  env={"GSETTINGS_BACKEND": "keyfile"}, prepare=_epiphany_settings),
        Contender("surf", "surf", lambda b, url, home, work: ["surf", url], needs="surf"),
    ]
    history = getattr(bench.args, "history_file", "")
    if history:
        # Ours with a full history in its profile: the file is put in place before each start.
        def full_history(home):
            profile = os.path.join(home, ".data", "zarvobrowser", "profile")  # XDG_DATA_HOME, as launch sets it
            os.makedirs(profile, exist_ok=True)
            shutil.copyfile(history, os.path.join(profile, "verlauf.sqlite"))
        found.append(Contender(OURS + ":full-history", "ours, full history", _ours, title(OURS_TITLE),
                               title(OURS_POPUP_TITLE), prepare=full_history))
    for variant in variants:
        name, flags, env = parse_variant(variant)
        found.append(Contender(OURS + ":" + name, "ours " + name, _ours, title(OURS_TITLE),
                               title(OURS_POPUP_TITLE), flags=flags, env=env, variant=True))
    return found


def parse_variant(text):
    """name=settings: words like NAME=value are set in the program's environment (Qt's own
    settings such as QSG_RENDER_LOOP=threaded), every other word goes to the engine's switches."""
    name, _, rest = text.partition("=")
    if not name or not name.replace("-", "").isalnum():
        raise SystemExit("a variant is name=settings, its name letters, digits and '-': %r" % text)
    flags, env = [], {}
    for word in rest.split():
        key, eq, value = word.partition("=")
        if eq and not key.startswith("-") and key.replace("_", "").isalnum() and key.upper() == key:
            env[key] = value
        else:
            flags.append(word)
    return name, " ".join(flags), env


class PeerBench:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build_dir)
        self.ours_bin = os.path.join(self.build, "bin", "zarvobrowser")
        self.base_bin = os.path.join(self.build, "bench", "zarvo_baseline")
        self.tmp = tempfile.mkdtemp(prefix="zarvo-peers-")
        wanted = set(args.contenders.split(",")) if args.contenders else None
        self.contenders = [c for c in contenders(self, args.variant)
                           if wanted is None or c.name in wanted or c.variant]
        self.failed = {}  # name -> why it could not run
        for path, needed in ((self.ours_bin, any(c.name.startswith(OURS) for c in self.contenders)),
                             (self.base_bin, any(c.name == BASE for c in self.contenders))):
            if needed and not os.access(path, os.X_OK):
                sys.exit("missing %s: build it first (bench/run.sh does)" % path)
        for c in self.contenders:
            if c.needs and not shutil.which(c.needs):
                self.failed[c.name] = "not installed (bench/setup-peers.sh installs it)"
        self.recorder = Recorder()
        self.current = None
        self.server = serve(self.recorder, args.page_kib, args.nav_page_kib, args.navigations, popup_script=True)
        self.port = self.server.server_address[1]
        self.xvfb, self.display = start_xvfb()
        self.x = XWatcher(self.display)
        self.meter = LoadMeter(self.xvfb.pid)
        # One session bus for the whole run, as on a desktop: Falkon and GNOME Web do not start
        # without one. It is outside every contender's process tree.
        bus_home = os.path.join(self.tmp, "bus-home")
        os.makedirs(bus_home)
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             stdout=subprocess.PIPE, text=True, check=True, env=dict(os.environ, HOME=bus_home),
                             stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL).stdout.split()
        self.bus_address, self.bus_pid = bus[0], int(bus[1])
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "QTWEBENGINE_", "DBUS_")) and k not in ("WAYLAND_DISPLAY",)}
        env.update(DISPLAY=self.display, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS=self.bus_address)
        if os.geteuid() == 0:
            # The engine's sandbox cannot run as root: ours, the baseline and Falkon (Qt WebEngine)
            # run without it alike, as the benchmark of ours against the baseline does.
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
        try:
            os.kill(self.bus_pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        if not self.args.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def launch(self, c, session, home, extra_flags=""):
        """Starts c in home: HOME and the XDG directories all inside it."""
        url = "http://127.0.0.1:%d/start?s=%s" % (self.port, session)
        work = os.path.join(self.tmp, "work-" + c.name)
        os.makedirs(work, exist_ok=True)
        for sub in ("config", "cache", "data", "state"):
            os.makedirs(os.path.join(home, "." + sub), exist_ok=True)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".data"),
                   XDG_STATE_HOME=os.path.join(home, ".state"))
        env.update(c.env)
        if c.prepare:
            c.prepare(home)
        for more in (c.flags, extra_flags):
            if more:
                env["QTWEBENGINE_CHROMIUM_FLAGS"] = (env.get("QTWEBENGINE_CHROMIUM_FLAGS", "") + " " + more).strip()
        cmd = c.command(self, url, home, work)
        log = open(os.path.join(self.tmp, "%s.log" % session.replace(":", "_")), "wb")
        t0 = time.monotonic()
        proc = subprocess.Popen(cmd, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True)
        log.close()
        return proc, t0

    def click_until(self, window, across, happened):
        for tries in range(1, 4):
            w = self.x.current(window)
            since = time.monotonic()
            click(self.display, w["x"] + int(w["w"] * across), w["y"] + w["h"] // 2)
            deadline = since + self.args.click_wait
            while time.monotonic() < deadline:
                if happened(since) is not None:
                    return since, tries
                time.sleep(0.02)
        raise TimeoutError("clicks into the window went unanswered")

    def matcher(self, match):
        if match != BIG:
            return match
        return lambda m: self.x.first_gone(m["wid"], m["t"]) is None and big_window(self.x.current(m))

    def home_of(self, c):
        return os.path.join(self.tmp, "home-" + c.name.replace(":", "_"))

    def run_fresh(self, c, session):
        a = self.args
        home = os.path.join(self.tmp, "fresh-" + session.replace(":", "_"))
        os.makedirs(home)
        m0 = self.meter.snapshot()
        proc, t0 = self.launch(c, session, home)
        self.current = proc
        try:
            t_load = self.recorder.wait(session, "cb", "load", 0, a.timeout)
            m_load = self.meter.snapshot(tree_cpu(proc.pid))
        finally:
            stop_tree(proc)
            self.current = None
        shutil.rmtree(home, ignore_errors=True)
        return {"fresh_load": t_load - t0, "foreign_fresh": self.meter.foreign(m0, m_load)[0]}

    def run_once(self, c, session):
        a = self.args
        rec = self.recorder
        m0 = self.meter.snapshot()
        proc, t0 = self.launch(c, session, self.home_of(c))
        self.current = proc
        r = {}
        perf = None
        try:
            t_load = rec.wait(session, "cb", "load", 0, a.timeout)
            r["foreign_start"] = self.meter.foreign(m0, self.meter.snapshot(tree_cpu(proc.pid)))[0]
            main = self.x.wait_match(t0, self.matcher(c.main), 1, a.timeout)
            r["load"] = t_load - t0
            time.sleep(max(0.0, max(t_load, main["t"]) + a.settle - time.monotonic()))
            r["pss1"], r["anon1"], _ = memory_mib(proc.pid)

            newest = main
            for k in range(1, a.windows + 1):
                since, _ = self.click_until(newest, 0.25, lambda t: rec.find(session, "get", "/popup", k))
                t_popup = rec.wait(session, "cb", "popup", k, a.timeout)
                newest = self.x.wait_match(since, self.matcher(c.more), 1, a.timeout)
            time.sleep(max(0.0, t_popup + a.settle - time.monotonic()))
            r["pss5"], r["anon5"], _ = memory_mib(proc.pid)
            r["per_window"] = (r["pss5"] - r["pss1"]) / a.windows
            r["anon_per_window"] = (r["anon5"] - r["anon1"]) / a.windows
            r["processes"] = len(process_tree(proc.pid))

            cpu_before = cpu_by_kind(proc.pid)
            threads_before = threads_cpu(proc.pid) if a.threads else {}
            if a.perf and (c.name.startswith(OURS) or c.name == BASE):
                perf = self.start_perf(proc.pid, session)
            m_nav = self.meter.snapshot(tree_cpu(proc.pid))
            self.click_until(newest, 0.75, lambda t: rec.find(session, "get", "/nav", 0))
            rec.wait(session, "cb", "nav", a.navigations, a.timeout + a.navigations)  # the last one
            if perf is not None:
                r["perf"] = self.end_perf(perf)
            r["nav_cpu"] = cpu_delta(cpu_before, cpu_by_kind(proc.pid))
            if a.threads:
                r["nav_threads"] = cpu_delta(threads_before, threads_cpu(proc.pid))
            m_end = self.meter.snapshot(tree_cpu(proc.pid))
            r["foreign_nav"] = self.meter.foreign(m_nav, m_end)[0]
            r["foreign_all"] = self.meter.foreign(m0, m_end)[0]
            times = [rec.find(session, "cb", "nav", n) for n in range(a.navigations + 1)]
            r["nav_median"] = statistics.median(b - e for b, e in zip(times[1:], times[:-1]))
            r["nav_cpu_each"] = sum(r["nav_cpu"].values()) / a.navigations
        finally:
            if perf is not None and perf[0].poll() is None:
                perf[0].kill()
            stop_tree(proc)
            self.current = None
        return r

    def start_perf(self, pid, session):
        """perf sampling the processor clock (a virtual machine may have no hardware counters)
        in every thread of the tree, from before the first click to the last navigation."""
        path = os.path.join(self.tmp, session.replace(":", "_") + ".perf.data")
        pids = ",".join(str(p.pid) for p in process_tree(pid))
        proc = subprocess.Popen(["perf", "record", "-q", "-e", "cpu-clock", "-F", "997", "-p", pids, "-o", path],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.3)  # perf's own start
        return proc, path

    def end_perf(self, perf):
        """The samples by thread name and library, in per cent of all, as perf report gives them."""
        proc, path = perf
        proc.send_signal(signal.SIGINT)
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            return "perf did not end"
        done = subprocess.run(["perf", "report", "-i", path, "--stdio", "--sort", "comm,dso", "--percent-limit",
                               "0.5"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return "\n".join(l for l in done.stdout.splitlines() if l.strip() and not l.startswith("#"))

    def run(self):
        a = self.args
        rounds = []
        started = time.monotonic()
        n = len(self.contenders)
        for rnd in range(a.warmup + a.rounds):
            warm_up = rnd < a.warmup
            shift = rnd % n
            order = self.contenders[shift:] + self.contenders[:shift]
            entry = {"round": rnd, "counted": not warm_up, "runs": {}, "order": [c.name for c in order]}
            print("round %d%s: %s" % (rnd, " (warm-up)" if warm_up else "", ", ".join(entry["order"])), flush=True)
            fresh = {}
            for c in order:
                if c.name in self.failed:
                    continue
                session = "%s-%df" % (c.name.replace(":", "-").replace("_", "-"), rnd)
                try:
                    fresh[c.name] = self.run_fresh(c, session)
                except Exception as e:  # a peer that cannot run here is reported, not hidden
                    self.note_failure(c, "fresh start: %s" % e)
                time.sleep(a.pause)
            for c in order:
                if c.name in self.failed:
                    continue
                session = "%s-%d" % (c.name.replace(":", "-").replace("_", "-"), rnd)
                try:
                    r = self.run_once(c, session)
                except Exception as e:
                    self.note_failure(c, str(e))
                    continue
                r.update(fresh.get(c.name, {"fresh_load": None, "foreign_fresh": 0.0}))
                entry["runs"][c.name] = r
                print("  %-14s load %.3f s (fresh %s), PSS %.0f MiB +%.1f per window, nav %.1f ms, "
                      "CPU %.1f ms per navigation, other work %.2f / %.2f cores (start-up / navigations)"
                      % (c.name, r["load"], "%.3f s" % r["fresh_load"] if r["fresh_load"] else "–", r["pss1"],
                         r["per_window"], r["nav_median"] * 1000, r["nav_cpu_each"] * 1000, r["foreign_start"],
                         r["foreign_nav"]), flush=True)
                time.sleep(a.pause)
            rounds.append(entry)
            print("  (%.0f s so far)" % (time.monotonic() - started), flush=True)
        return rounds

    def note_failure(self, c, why):
        print("  %s could not run: %s" % (c.name, why), flush=True)
        self.failed.setdefault(c.name + "#tries", [])
        tries = self.failed[c.name + "#tries"]
        tries.append(why)
        # One failure may be the machine's; a second one drops the contender from further rounds.
        if len(tries) >= 2:
            self.failed[c.name] = "; ".join(dict.fromkeys(tries))


def report(bench, rounds, args):
    cs = bench.contenders
    counted = [e for e in rounds if e["counted"]]
    lines = []
    add = lines.append
    add("Ours, the bare baseline and the peer browsers: %d counted rounds after %d warm-up, the order rotating by "
        "one contender each round. Ratio = the peer's figure ÷ ours in the same round: median of the rounds "
        "[min–max]; ours: median [min–max]." % (len(counted), args.warmup))
    add("")
    figures = [
        ("start → page loaded, warm profile", "load", 1000, "ms", "%.0f"),
        ("start → page loaded, fresh profile", "fresh_load", 1000, "ms", "%.0f"),
        ("PSS of the tree, one window", "pss1", 1, "MiB", "%.0f"),
        ("PSS per further window", "per_window", 1, "MiB", "%.1f"),
        ("anonymous memory, one window", "anon1", 1, "MiB", "%.0f"),
        ("anonymous memory per further window", "anon_per_window", 1, "MiB", "%.1f"),
        ("processes, %d windows" % (args.windows + 1), "processes", 1, "", "%.0f"),
        ("time per navigation (median of %d)" % args.navigations, "nav_median", 1000, "ms", "%.1f"),
        ("CPU time per navigation (tree)", "nav_cpu_each", 1000, "ms", "%.1f"),
    ]
    others = [c for c in cs if c.name != OURS]
    add("| figure | ours | " + " | ".join(c.label for c in others) + " |")
    add("|---|---|" + "---|" * len(others))

    def value(e, name, key, scale):
        r = e["runs"].get(name)
        if r is None or r.get(key) is None:
            return None
        return r[key] * scale

    for label, key, scale, unit, fmt in figures:
        ours = [v for v in (value(e, OURS, key, scale) for e in counted) if v is not None]
        cells = []
        if ours:
            m, lo, hi = statistics.median(ours), min(ours), max(ours)
            cells.append(("%s %s [%s–%s]" % (fmt % m, unit, fmt % lo, fmt % hi)).replace("  ", " "))
        else:
            cells.append("–")
        for c in others:
            ratios = []
            absolute = []
            for e in counted:
                o, p = value(e, OURS, key, scale), value(e, c.name, key, scale)
                if p is not None:
                    absolute.append(p)
                if o and p is not None:
                    ratios.append(p / o)
            if c.name in bench.failed and not ratios:
                cells.append("could not run")
            elif not ratios:
                cells.append("–")
            else:
                cells.append("%.2f [%.2f–%.2f] (%s)" % (statistics.median(ratios), min(ratios), max(ratios),
                                                        (fmt % statistics.median(absolute)).strip()))
        add("| %s | %s |" % (label, " | ".join(cells)))
    add("")
    add("In brackets behind a ratio: the peer's own median.")
    failures = {k: v for k, v in bench.failed.items() if not k.endswith("#tries")}
    partial = {k[:-6]: v for k, v in bench.failed.items() if k.endswith("#tries") and k[:-6] not in failures}
    for name, why in failures.items():
        add("- %s could not run here: %s" % (name, why))
    for name, why in partial.items():
        add("- %s failed in %d run(s): %s" % (name, len(why), "; ".join(why)))
    add("")
    add("Other work on the machine in each round (processors busy beyond the contenders, the runner and Xvfb), "
        "start-up / navigations, per contender:")
    add("")
    for e in counted:
        add("- round %d: %s" % (e["round"], ", ".join("%s %.2f / %.2f" % (n, r["foreign_start"], r["foreign_nav"])
                                                     for n, r in e["runs"].items())))
    if args.threads:
        add("")
        add(breakdown(counted, [c.name for c in cs], args.navigations))
    for c in cs:
        sampled = [e["runs"][c.name]["perf"] for e in counted if e["runs"].get(c.name, {}).get("perf")]
        if sampled:
            add("")
            add("perf over the navigations of %s, by thread and library (the last round):" % c.label)
            add("")
            add("```")
            add(sampled[-1])
            add("```")
    return "\n".join(lines)


def breakdown(counted, names, navigations):
    """CPU ms per navigation by process and thread, medians over the rounds."""
    lines = ["CPU ms per navigation by process / thread (median of the rounds, threads above 0.1 ms):", ""]
    present = [n for n in names if any("nav_threads" in e["runs"].get(n, {}) for e in counted)]
    keys = sorted({k for e in counted for n in present for k in e["runs"].get(n, {}).get("nav_threads", {})})
    lines.append("| process / thread | " + " | ".join(present) + " |")
    lines.append("|---|" + "---|" * len(present))
    rows = []
    for k in keys:
        vals = []
        for n in present:
            got = [e["runs"][n]["nav_threads"].get(k, 0.0) for e in counted if "nav_threads" in e["runs"].get(n, {})]
            vals.append(statistics.median(got) * 1000 / navigations if got else 0.0)
        if max(vals) >= 0.1:
            rows.append((max(vals), k, vals))
    for _, k, vals in sorted(rows, reverse=True):
        lines.append("| %s | %s |" % (k, " | ".join("%.2f" % v for v in vals)))
    return "\n".join(lines)
