"""Navigation on pages that look like the web (bench/run.sh --page-kinds article,debian-reference,python-doc):
ours against the bare baseline (and variants of ours, --variant) only, on the same Xvfb display and
pages from the runner's server.

Every run opens the start page, then 4 further windows by clicks (window.open, as --peers does),
and then runs a chain of navigations in the newest window between two pages of one kind, each
started by the page's own script at `load`:
  - article: a styled German news article of about 50 KB made by the runner (headings, a table
    with striped rows, quotes, a footer, a stylesheet of its own) whose script builds a table of
    contents and a reading time at `load`, with a link that opens a further window;
  - debian-reference: two chapters of the Debian reference manual (debian-reference-de);
  - python-doc: two pages of Python's tutorial (python3-doc).
bench/setup-pages.sh installs the two documentation packages. The runner's server puts a small
script at the end of each page of a chain: at `load` it sends the page's Navigation Timing entry
(and the Paint Timing entries present by then) with its beacon and goes on to the next page; at
`pagehide` it sends the Paint Timing entries once more, since first paint may come after `load`.
Pages are sent with `Cache-Control: no-store` (every navigation reaches the server); their
stylesheets, scripts and images with `max-age=3600`, as a site would send them."""

import http.server
import json
import mimetypes
import os
import socket
import statistics
import threading
import time
import urllib.parse

from . import BASE, OURS
from .pages import PAGE, POPUP_SCRIPT, QuietServer, filler
from .peers import PeerBench
from .processes import cpu_by_kind, cpu_delta, stop_tree, tree_cpu

DOC_ROOTS = {
    "debian-reference": "/usr/share/debian-reference",
    "python-doc": "/usr/share/doc/python3/html",
}

# Two pages of each kind, of about the same size (90 and 77 to 95 KB for the documentation).
KIND_PAGES = {
    "article": ("/article/a.html", "/article/b.html"),
    "debian-reference": ("/d/debian-reference/ch03.de.html", "/d/debian-reference/ch04.de.html"),
    "python-doc": ("/d/python-doc/tutorial/datastructures.html", "/d/python-doc/tutorial/errors.html"),
}

KIND_LABELS = {
    "article": "article (about 50 KB, load script)",
    "debian-reference": "Debian reference (ch03/ch04, 90 KB)",
    "python-doc": "Python tutorial (2 pages, 77/95 KB)",
}

TIMING_KEYS = ("fetchStart", "requestStart", "responseStart", "responseEnd", "domInteractive",
               "domContentLoadedEventStart", "domContentLoadedEventEnd", "loadEventStart")

# The chain's script: its load listener comes after the page's own (the article builds its table of
# contents first), so the next navigation starts once the page's own load work is done.
CHAIN_SCRIPT = """<script>
(function () {
  var s = %(session)s, n = %(n)d, next = %(next)s;
  function paints(t) {
    performance.getEntriesByType('paint').forEach(function (p) { t[p.name] = p.startTime; });
    return t;
  }
  addEventListener('load', function () {
    var e = performance.getEntriesByType('navigation')[0] || {}, t = {};
    %(keys)s.forEach(function (k) { t[k] = e[k]; });
    navigator.sendBeacon('/cb?s=' + s + '&ev=nav&n=' + n, JSON.stringify(paints(t)));
    if (next) location.href = next;
  });
  addEventListener('pagehide', function () {
    navigator.sendBeacon('/pt?s=' + s + '&n=' + n, JSON.stringify(paints({})));
  });
})();
</script>
"""

ARTICLE_CSS = """
body { margin: 0; font: 17px/1.6 Georgia, "DejaVu Serif", serif; color: #1a1a1a; background: #fafaf7; }
header.site { background: #0b3d62; color: #fff; padding: 12px 24px; display: flex; gap: 24px; align-items: baseline; }
header.site .logo { font: bold 26px/1 "DejaVu Sans", sans-serif; letter-spacing: .02em; }
header.site nav a { color: #d6e6f2; margin-right: 14px; text-decoration: none; font-family: sans-serif; }
main { max-width: 760px; margin: 0 auto; padding: 8px 24px 40px; background: #fff; box-shadow: 0 0 12px rgba(0,0,0,.08); }
h1 { font: bold 34px/1.2 "DejaVu Sans", sans-serif; margin: 24px 0 8px; }
h2 { font: bold 24px/1.3 "DejaVu Sans", sans-serif; margin: 32px 0 8px; border-bottom: 2px solid #0b3d62; }
.meta { color: #666; font-size: 14px; font-family: sans-serif; }
#lesezeit { font-weight: bold; }
#toc { background: #eef3f7; border-left: 4px solid #0b3d62; padding: 8px 16px; margin: 16px 0; }
#toc ol { margin: 4px 0; padding-left: 20px; }
blockquote { margin: 20px 0; padding: 12px 20px; border-left: 4px solid #c33; background: #fbf1f1; font-style: italic; }
blockquote cite { display: block; margin-top: 6px; font-style: normal; color: #844; font-size: 14px; }
table.daten { border-collapse: collapse; width: 100%; font: 14px/1.4 sans-serif; margin: 16px 0; }
table.daten th { background: #0b3d62; color: #fff; text-align: left; padding: 6px 8px; }
table.daten td { padding: 5px 8px; border-bottom: 1px solid #ddd; }
table.daten tr:nth-child(even) td { background: #f0f4f8; }
table.daten td.zahl { text-align: right; font-variant-numeric: tabular-nums; }
a.weiter { display: inline-block; margin: 16px 0; padding: 8px 14px; background: #0b3d62; color: #fff; border-radius: 4px; text-decoration: none; font-family: sans-serif; }
footer.site { background: #222; color: #bbb; padding: 24px; font: 13px/1.5 sans-serif; columns: 3; }
footer.site a { color: #ddd; }
"""

ARTICLE_SCRIPT = """<script>
addEventListener('load', function () {
  var toc = document.getElementById('toc'), ol = document.createElement('ol');
  document.querySelectorAll('main h2').forEach(function (h, i) {
    h.id = 'abschnitt-' + (i + 1);
    var li = document.createElement('li'), a = document.createElement('a');
    a.href = '#' + h.id; a.textContent = h.textContent; li.appendChild(a); ol.appendChild(li);
  });
  toc.appendChild(ol);
  var words = document.querySelector('main').textContent.trim().split(/\\s+/).length;
  document.getElementById('lesezeit').textContent = 'Lesezeit: ' + Math.max(1, Math.round(words / 200)) + ' Minuten (' + words + ' Wörter)';
});
</script>
"""

SENTENCES = (
    "Die Landesregierung hat am Dienstag ein neues Programm für den Ausbau der Schienenwege vorgestellt.",
    "Nach Angaben des Ministeriums sollen bis zum Jahr 2030 mehr als zwei Milliarden Euro fließen.",
    "Kritiker bemängeln, dass die ländlichen Regionen dabei erneut zu kurz kämen.",
    "Die Bürgermeisterin der Kreisstadt zeigte sich dennoch zufrieden mit den Plänen.",
    "Pendler müssen sich während der Bauarbeiten auf längere Fahrzeiten einstellen.",
    "Der Verkehrsverbund kündigte an, zusätzliche Busse als Ersatz einzusetzen.",
    "Umweltverbände begrüßten das Vorhaben grundsätzlich, forderten aber mehr Tempo.",
    "Die Opposition im Landtag verlangt eine genaue Aufstellung der Kosten.",
    "Ein Sprecher der Bahn sagte, die Planungen seien bereits weit fortgeschritten.",
    "Für die Anwohner entlang der Strecke ist ein besserer Lärmschutz vorgesehen.",
    "Über die Finanzierung der Folgekosten wird in den kommenden Wochen weiter verhandelt.",
    "Fachleute rechnen damit, dass sich die Zahl der Fahrgäste bis dahin verdoppelt.",
)

SECTIONS = ("Was geplant ist", "Die Kosten im Überblick", "Stimmen aus der Region", "Kritik der Opposition",
            "Was Pendler erwartet", "Umwelt und Lärmschutz", "Der Zeitplan", "Wie es weitergeht")


def article(variant, kib=50):
    """A news article of about kib KiB, the same on every call for one variant."""
    title = ("Milliarden für die Schiene: Land stellt Ausbauprogramm vor" if variant == "a"
             else "Neue Takte, neue Strecken: Was der Fahrplanwechsel bringt")
    head = ('<!DOCTYPE html>\n<html lang="de"><head><meta charset="utf-8"><title>%s</title>\n'
            '<link rel="stylesheet" href="/article/style.css">\n%s</head><body>\n'
            '<header class="site"><span class="logo">Tageblatt</span><nav><a href="#">Politik</a>'
            '<a href="#">Wirtschaft</a><a href="#">Region</a><a href="#">Kultur</a><a href="#">Sport</a></nav>'
            '</header>\n<main>\n<h1>%s</h1>\n<p class="meta">Von Anna Beispiel · 4. Januar 2027, 18:30 Uhr · '
            '<span id="lesezeit"></span></p>\n<div id="toc"><strong>Inhalt</strong></div>\n'
            % (title, ARTICLE_SCRIPT, title))
    parts = [head]
    size = len(head.encode("utf-8"))
    i = 0
    section = 0
    while size < kib * 1024 - 3000:
        if i % 6 == 0:
            part = "<h2>%s</h2>\n" % SECTIONS[section % len(SECTIONS)]
            section += 1
            if section == 3:
                rows = "".join('<tr><td>%s</td><td class="zahl">%d,%d</td><td class="zahl">%d</td>'
                               '<td class="zahl">%+d %%</td></tr>\n'
                               % (name, 40 + 7 * r, r % 10, 1200 + 131 * r, (r * 7) % 23 - 11)
                               for r, name in enumerate(["Strecke %s-%d" % (variant.upper(), r) for r in range(24)]))
                part += ('<table class="daten"><thead><tr><th>Abschnitt</th><th>Kilometer</th><th>Fahrgäste '
                         'am Tag</th><th>Veränderung</th></tr></thead><tbody>\n%s</tbody></table>\n' % rows)
        elif i % 6 == 3:
            part = ('<blockquote>„%s“<cite>— %s</cite></blockquote>\n'
                    % (SENTENCES[(i + 2) % len(SENTENCES)], ("Verkehrsministerin", "Landrat", "Fahrgastverband")[i % 3]))
        else:
            part = "<p>%s</p>\n" % " ".join(SENTENCES[(i + k) % len(SENTENCES)] for k in range(5))
        parts.append(part)
        size += len(part.encode("utf-8"))
        i += 1
    parts.append('<a class="weiter" href="/article/%s.html" target="_blank">Den anderen Artikel in einem neuen '
                 'Fenster lesen</a>\n</main>\n<footer class="site"><p>Tageblatt · Impressum · Datenschutz · '
                 'Kontakt</p><p>Alle Rechte vorbehalten. Nachdruck nur mit Genehmigung.</p><p><a href="#">'
                 'Abo</a> · <a href="#">Newsletter</a> · <a href="#">Archiv</a></p></footer>\n'
                 % ("b" if variant == "a" else "a"))
    return "".join(parts)


def with_chain_script(html, session, n, next_url):
    script = CHAIN_SCRIPT % {"session": json.dumps(session), "n": n, "next": json.dumps(next_url),
                             "keys": json.dumps(list(TIMING_KEYS))}
    at = html.rfind("</body>")
    if at < 0:
        return html + script
    return html[:at] + script + html[at:]


class PageRecorder:
    """Navigation and Paint Timing entries the pages sent, by session and step."""

    def __init__(self):
        self.lock = threading.Lock()
        self.timing = {}  # (session, n) -> dict
        self.paint = {}
        self.nagle = False

    def add(self, table, session, n, body):
        try:
            data = json.loads(body or b"{}")
        except ValueError:
            return
        if isinstance(data, dict):
            with self.lock:
                table.setdefault((session, n), {}).update(data)


def make_handler(recorder, timings, kinds, start_body, navigations):
    articles = {"/article/a.html": article("a").encode("utf-8"), "/article/b.html": article("b").encode("utf-8")}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def setup(self):
            super().setup()
            # Headers and body go out in two writes; with Nagle's algorithm on, a body that fits in
            # one segment waits for the headers' ACK, which the engine delays by 40 ms. Web servers
            # send with TCP_NODELAY (nginx's default), and so does this one.
            if not timings.nagle:
                self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

        def params(self):
            url = urllib.parse.urlsplit(self.path)
            q = urllib.parse.parse_qs(url.query)
            try:
                n = int(q.get("n", ["0"])[0])
            except ValueError:
                n = 0
            return urllib.parse.unquote(url.path), q.get("s", [""])[0], q.get("ev", [""])[0], n

        def send(self, code, body=b"", ctype="text/html; charset=utf-8", cache="no-store", location=None):
            self.send_response(code)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", cache)
            if location:
                self.send_header("Location", location)
            self.end_headers()
            if body:
                self.wfile.write(body)

        def asset(self, path):
            """A file of a documentation root: pages get the chain's script, the rest is sent as it is."""
            if path.startswith("/article/"):
                return articles.get(path)
            for kind, root in DOC_ROOTS.items():
                prefix = "/d/%s/" % kind
                if path.startswith(prefix):
                    rel = os.path.normpath(path[len(prefix):])
                    if rel.startswith(("..", "/")):
                        return None
                    try:
                        with open(os.path.join(root, rel), "rb") as f:
                            return f.read()
                    except OSError:
                        return None
            return None

        def do_GET(self):
            path, session, _, n = self.params()
            if path == "/article/style.css":
                self.send(200, ARTICLE_CSS.encode("utf-8"), "text/css; charset=utf-8", "max-age=3600")
                return
            if session and not session.replace("-", "").isalnum():
                self.send(404)
                return
            if session:
                recorder.add(session, "get", path, n)
            if path == "/start" or path == "/popup":
                ev, title = ("load", "Startseite") if path == "/start" else ("popup", "Fenster %d" % n)
                page = PAGE.format(title=title, session=session, event=ev, n=n if path == "/popup" else 0, then="",
                                   next_popup=n + 1, body=start_body, popattr=POPUP_SCRIPT)
                self.send(200, page.encode("utf-8"))
                return
            if path == "/nav":
                # The chain's start: not timed, the first step begins at its first page's load.
                first = KIND_PAGES[kinds.get(session, "article")][0]
                self.send(302, location="%s?s=%s&n=0" % (first, session))
                return
            body = self.asset(path)
            if body is None:
                self.send(404)
                return
            if path.endswith(".html") and session:
                pair = KIND_PAGES[kinds.get(session, "article")]
                next_url = "%s?s=%s&n=%d" % (pair[(n + 1) % 2], session, n + 1) if n < navigations else ""
                html = with_chain_script(body.decode("utf-8", "replace"), session, n, next_url)
                self.send(200, html.encode("utf-8"))
                return
            ctype = mimetypes.guess_type(path)[0] or "application/octet-stream"
            if ctype.startswith("text/") or ctype.endswith("javascript"):
                ctype += "; charset=utf-8"
            self.send(200, body, ctype, "max-age=3600")

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            path, session, event, n = self.params()
            if path == "/cb":
                if event == "nav":
                    timings.add(timings.timing, session, n, body)
                recorder.add(session, "cb", event, n)
            elif path == "/pt":
                timings.add(timings.paint, session, n, body)
            self.send(204)

    return Handler


class PageKindBench(PeerBench):
    """Ours, the baseline and variants of ours (--variant) only; the peers' parts of PeerBench
    (display, bus, homes) as they are."""

    def __init__(self, args):
        args.contenders = ",".join((OURS, BASE))
        super().__init__(args)
        self.kinds = [k.strip() for k in args.page_kinds.split(",") if k.strip()]
        for k in self.kinds:
            if k not in KIND_PAGES:
                raise SystemExit("unknown page kind %r (known: %s)" % (k, ", ".join(KIND_PAGES)))
            for page in KIND_PAGES[k]:
                if page.startswith("/d/"):
                    kind, rel = page[3:].split("/", 1)
                    if not os.path.exists(os.path.join(DOC_ROOTS[kind], rel)):
                        raise SystemExit("%s is missing: bash bench/setup-pages.sh installs it"
                                         % os.path.join(DOC_ROOTS[kind], rel))
        # The peers' page server gives way to one that also serves the kinds' pages.
        self.server.shutdown()
        self.server.server_close()
        self.session_kinds = {}
        self.timings = PageRecorder()
        self.timings.nagle = args.server_nagle
        handler = make_handler(self.recorder, self.timings, self.session_kinds, filler(args.page_kib),
                               args.navigations)
        self.server = QuietServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.port = self.server.server_address[1]

    def run_kind(self, c, session, kind):
        a = self.args
        rec = self.recorder
        self.session_kinds[session] = kind
        m0 = self.meter.snapshot()
        proc, t0 = self.launch(c, session, self.home_of(c))
        self.current = proc
        r = {"kind": kind}
        try:
            rec.wait(session, "cb", "load", 0, a.timeout)
            main = self.x.wait_match(t0, self.matcher(c.main), 1, a.timeout)
            newest = main
            for k in range(1, a.windows + 1):
                since, _ = self.click_until(newest, 0.25, lambda t: rec.find(session, "get", "/popup", k))
                t_popup = rec.wait(session, "cb", "popup", k, a.timeout)
                newest = self.x.wait_match(since, self.matcher(c.more), 1, a.timeout)
            time.sleep(max(0.0, t_popup + a.settle - time.monotonic()))
            cpu_before = cpu_by_kind(proc.pid)
            m_nav = self.meter.snapshot(tree_cpu(proc.pid))
            self.click_until(newest, 0.75, lambda t: rec.find(session, "get", "/nav", 0))
            rec.wait(session, "cb", "nav", a.navigations, a.timeout + a.navigations)
            time.sleep(0.3)  # the page before the last one sends its paint entries as it goes
            r["nav_cpu"] = cpu_delta(cpu_before, cpu_by_kind(proc.pid))
            m_end = self.meter.snapshot(tree_cpu(proc.pid))
            r["foreign_nav"], r["steal_nav"] = self.meter.foreign(m_nav, m_end)
            r["foreign_all"] = self.meter.foreign(m0, m_end)[0]
            times = [rec.find(session, "cb", "nav", n) for n in range(a.navigations + 1)]
            r["steps"] = [b - e for b, e in zip(times[1:], times[:-1])]
            r["nav_median"] = statistics.median(r["steps"])
            r["nav_cpu_each"] = sum(r["nav_cpu"].values()) / a.navigations
            r["timing"] = []
            for n in range(1, a.navigations + 1):
                t = dict(self.timings.timing.get((session, n), {}))
                for key, v in self.timings.paint.get((session, n), {}).items():
                    t.setdefault(key, v)
                t["step"] = r["steps"][n - 1] * 1000
                r["timing"].append(t)
        finally:
            stop_tree(proc)
            self.current = None
        return r

    def run(self):
        a = self.args
        rounds = []
        started = time.monotonic()
        for rnd in range(a.warmup + a.rounds):
            warm_up = rnd < a.warmup
            # The order turns by one contender a round: with ours and the baseline alone, ours
            # goes first in even rounds and the baseline in odd ones.
            shift = rnd % len(self.contenders)
            order = self.contenders[shift:] + self.contenders[:shift]
            entry = {"round": rnd, "counted": not warm_up, "runs": {}, "order": [c.name for c in order],
                     "loadavg_start": os.getloadavg()}
            print("round %d%s: %s" % (rnd, " (warm-up)" if warm_up else "", ", ".join(entry["order"])), flush=True)
            for kind in self.kinds:
                for c in order:
                    session = "%s-%s-%d" % (c.name.replace(":", "-").replace("_", "-"), kind, rnd)
                    try:
                        r = self.run_kind(c, session, kind)
                    except Exception as e:
                        print("  %s %s failed: %s" % (c.name, kind, e), flush=True)
                        continue
                    entry["runs"]["%s/%s" % (kind, c.name)] = r
                    print("  %-16s %-9s nav %.1f ms, CPU %.1f ms per navigation, other work %.2f processors"
                          % (kind, c.name, r["nav_median"] * 1000, r["nav_cpu_each"] * 1000, r["foreign_nav"]),
                          flush=True)
                    time.sleep(a.pause)
            entry["loadavg_end"] = os.getloadavg()
            rounds.append(entry)
            print("  (%.0f s so far)" % (time.monotonic() - started), flush=True)
        return rounds


PHASES = (
    ("previous page's load → navigation start", lambda t: t["step"] - t["loadEventStart"]),
    ("navigation start → request sent (requestStart)", lambda t: t["requestStart"]),
    ("→ network answer (responseStart)", lambda t: t["responseStart"]),
    ("→ last byte (responseEnd)", lambda t: t["responseEnd"]),
    ("→ parsed (domInteractive)", lambda t: t["domInteractive"]),
    ("→ DOMContentLoaded handlers done (domContentLoadedEventEnd)", lambda t: t["domContentLoadedEventEnd"]),
    ("→ load (loadEventStart)", lambda t: t["loadEventStart"]),
    ("first paint (from navigation start)", lambda t: t.get("first-paint")),
    ("first contentful paint (from navigation start)", lambda t: t.get("first-contentful-paint")),
    ("load → load, as the runner saw it", lambda t: t["step"]),
)


def _med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def _cell(values):
    return "%.1f ms [%.1f–%.1f]" % (statistics.median(values), min(values), max(values)) if values else "–"


def _ratio(values):
    return "%.2f [%.2f–%.2f]" % (statistics.median(values), min(values), max(values)) if values else "–"


def _figures(counted, kind, name, key):
    """The figure of one contender over the counted rounds, in ms, and its ratio to ours in each round."""
    own, ratios = [], []
    for e in counted:
        r, o = e["runs"].get("%s/%s" % (kind, name)), e["runs"].get("%s/%s" % (kind, OURS))
        if r is None:
            continue
        own.append(r[key] * 1000)
        if o is not None and o[key]:
            ratios.append(r[key] / o[key])
    return own, ratios


def _settings(c):
    words = ["%s=%s" % kv for kv in sorted(c.env.items())] + ([c.flags] if c.flags else [])
    return "`%s`" % " ".join(words) if words else "(none)"


def report(bench, rounds, args):
    counted = [e for e in rounds if e["counted"]]
    variants = [c for c in bench.contenders if c.variant]
    columns = [c for c in bench.contenders if not c.variant] + variants
    labels = {c.name: ("bare engine" if c.name == BASE else c.label) for c in columns}
    lines = []
    add = lines.append
    add("Navigation on pages of each kind: %d counted rounds after %d warm-up, ours and the bare baseline%s "
        "in turn (the order turning by one each round). Each run: the start page, %d further windows by clicks, "
        "then %d navigations between two pages of the kind in the newest window, each started by the page's "
        "script at load. Ours / bare engine: median of the rounds [min–max]; ratio = bare ÷ ours in the same "
        "round, median [min–max]." % (len(counted), args.warmup, " and %d variants of ours" % len(variants)
                                      if variants else "", args.windows, args.navigations))
    add("")
    add("| page kind | figure | ours | bare engine | ratio bare ÷ ours |")
    add("|---|---|---|---|---|")
    for kind in bench.kinds:
        for label, key in (("time per navigation (median of %d)" % args.navigations, "nav_median"),
                           ("CPU of the tree per navigation", "nav_cpu_each")):
            o, _ = _figures(counted, kind, OURS, key)
            b, ratios = _figures(counted, kind, BASE, key)
            add("| %s | %s | %s | %s | %s |" % (KIND_LABELS[kind], label, _cell(o), _cell(b), _ratio(ratios)))
    if variants:
        add("")
        add("Variants of ours, each with one setting more than the unchanged program (ratio = variant ÷ ours in "
            "the same round, median [min–max]; below 1 is better):")
        add("")
        for c in variants:
            add("- %s: %s" % (c.label, _settings(c)))
        add("")
        add("| page kind | program | time per navigation | ratio ÷ ours | CPU per navigation | ratio ÷ ours |")
        add("|---|---|---|---|---|---|")
        for kind in bench.kinds:
            for c in [bench.contenders[0]] + variants:
                t, tr = _figures(counted, kind, c.name, "nav_median")
                u, ur = _figures(counted, kind, c.name, "nav_cpu_each")
                if c.name == OURS:
                    tr = ur = []
                add("| %s | %s | %s | %s | %s | %s |" % (KIND_LABELS[kind], labels[c.name], _cell(t),
                                                          _ratio(tr) if tr else "1", _cell(u),
                                                          _ratio(ur) if ur else "1"))
    add("")
    add("Where a navigation's time goes (ms, median over all navigations of the counted rounds; Navigation "
        "Timing Level 2 and Paint Timing as the pages reported them, from the new page's navigation start; "
        "the first row is the runner's step less the page's loadEventStart: the old page's load handlers, "
        "beacon and the start of the navigation):")
    add("")
    for kind in bench.kinds:
        add("%s:" % KIND_LABELS[kind])
        add("")
        add("| phase | %s |" % " | ".join(labels[c.name] for c in columns))
        add("|---|%s" % ("---|" * len(columns)))
        per = {}
        for c in columns:
            per[c.name] = [t for e in counted for t in e["runs"].get("%s/%s" % (kind, c.name), {}).get("timing", [])
                           if "loadEventStart" in t]
        for label, f in PHASES:
            cells = []
            for c in columns:
                v = _med(f(t) for t in per[c.name])
                cells.append("%.1f" % v if v is not None else "–")
            add("| %s | %s |" % (label, " | ".join(cells)))
        add("")
        for c in columns:
            ts = per[c.name]
            fp = sum(1 for t in ts if t.get("first-paint") is not None)
            before = sum(1 for t in ts if t.get("first-paint") is not None and t["first-paint"] <= t["loadEventStart"])
            add("- %s: %d navigations with timings, first paint reported in %d, of them before load in %d"
                % (labels[c.name], len(ts), fp, before))
        add("")
    add("Other work on the machine over each run's navigations (processors busy beyond the program's tree, the "
        "runner and Xvfb), and the load average at the round's start and end:")
    add("")
    for e in counted:
        add("- round %d (load average %.2f → %.2f): %s" % (
            e["round"], e["loadavg_start"][0], e["loadavg_end"][0],
            ", ".join("%s %.2f" % (n, r["foreign_nav"]) for n, r in e["runs"].items())))
    return "\n".join(lines)
