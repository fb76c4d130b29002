"""The report of a run: a Markdown table of the figures of ours against the baseline, with
the ratios of the pairs of rounds and their targets, and the tables by process beneath it."""

import statistics

from . import BASE, OURS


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
