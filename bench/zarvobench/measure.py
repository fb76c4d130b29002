"""One run of a program and the rounds of both: what is timed and read in each, and which
rounds the machine's other work made unusable."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from . import BASE, BASE_TITLE, OURS, OURS_POPUP_TITLE, OURS_TITLE
from .display import XWatcher, click, start_xvfb
from .pages import Recorder, serve
from .processes import (LoadMeter, cpu_by_kind, cpu_delta, engine_users_outside, memory_mib,
                        process_tree, save_smaps, stop_tree, tree_cpu)
from .reads import ReadWatcher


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
        self.server = serve(self.recorder, args.page_kib, args.nav_page_kib, args.navigations)
        self.port = self.server.server_address[1]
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
