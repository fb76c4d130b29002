#!/usr/bin/env python3
"""Start-up, memory and navigation of ZARVOBrowser mini against a bare Qt WebEngine program.

One run starts both programs in turn (ours, baseline, ours, baseline, ...) under one Xvfb
display, after a warm-up round that is not counted. Each round of ours is paired with the
baseline's round right after it, and every ratio is the median of the per-pair ratios with
their range, so that a slow stretch of the machine weighs on both sides of a pair alike. The
other work on the machine is measured around every round (/proc/stat less what the programs,
the runner and Xvfb used); a round with too much of it is flagged unusable and, while the time
budget lasts, run again. The pages come from an HTTP server on
127.0.0.1 inside the runner (bench/zarvobench); every page calls back to it from its onload handler, so the
programs are timed from outside, without any hook inside them. Windows are seen through the
X server's map notifications (python-xlib) and clicked with xdotool; process trees, their PSS
and CPU times are read with psutil.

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
Needs Debian's python3-psutil and python3-xlib (scripts/setup.sh installs them) and so runs
with /usr/bin/python3, as bench/run.sh does. Flags for the engine go to both programs alike:
  --chromium-flags=--enable-low-end-device-mode
With --peers the runner measures ours beside the baseline and the peer browsers from Debian's
packages instead (bench/zarvobench/peers.py, bench/README.md).
"""

import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile

try:
    from zarvobench import BASE, OURS
    from zarvobench.measure import Bench
    from zarvobench.report import report
except ImportError as e:
    sys.exit("%s: the benchmark needs python3-psutil and python3-xlib (bash scripts/setup.sh installs "
             "them) and Debian's /usr/bin/python3, which sees them" % e)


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


def run_rounds(args, make_bench, report):
    """The peers' rounds or the page kinds' rounds: 3 rounds of 20 navigations unless asked
    otherwise, the figures to --json, the report to the output."""
    if "--rounds" not in sys.argv:
        args.rounds = 3
    if "--navigations" not in sys.argv:
        args.navigations = 20
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    bench = make_bench(args)
    load = lambda: " ".join("%.2f" % v for v in os.getloadavg())
    print("Display %s, pages on 127.0.0.1:%d, work in %s, load average %s"
          % (bench.display, bench.port, bench.tmp, load()), flush=True)
    try:
        rounds = bench.run()
    finally:
        bench.close()
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"args": vars(args), "rounds": rounds, "failed": bench.failed}, f, indent=1)
    print("load average at the end %s" % load())
    print()
    print(report(bench, rounds, args))


def run_peers(args):
    from zarvobench import peers
    run_rounds(args, peers.PeerBench, peers.report)


def run_page_kinds(args):
    from zarvobench import pagekinds
    run_rounds(args, pagekinds.PageKindBench, pagekinds.report)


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
    p.add_argument("--peers", action="store_true",
                   help="ours, the baseline and the peer browsers (bench/setup-peers.sh) in rotating rounds")
    p.add_argument("--contenders", default="",
                   help="with --peers: the contenders to run, e.g. 'ours,chromium' (the ratios are to ours)")
    p.add_argument("--history-file", default="",
                   help="with --peers: a contender 'ours:full-history' that starts with this file as its history")
    p.add_argument("--variant", action="append", default=[],
                   help="with --peers or --page-kinds: a further contender, ours with engine switches and Qt settings, "
                        "as name=settings (e.g. threaded=QSG_RENDER_LOOP=threaded, nohold=--disable-features=PaintHolding)")
    p.add_argument("--threads", action="store_true",
                   help="with --peers: CPU time over the navigations by process and thread")
    p.add_argument("--perf", action="store_true",
                   help="with --peers: perf samples of ours and the baseline over the navigations, by thread "
                        "and library")
    p.add_argument("--page-kinds", default="",
                   help="instead of the default run: navigation on pages of these kinds, ours against the "
                        "baseline, e.g. 'article,debian-reference,python-doc' (bench/setup-pages.sh)")
    p.add_argument("--server-nagle", action="store_true",
                   help="with --page-kinds: the server sends without TCP_NODELAY, as the default run's does")
    p.add_argument("--json", help="write every run's figures to this file")
    p.add_argument("--keep", action="store_true", help="keep the temporary directory (logs, profiles)")
    args = p.parse_args()
    if args.peers:
        return run_peers(args)
    if args.page_kinds:
        return run_page_kinds(args)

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
