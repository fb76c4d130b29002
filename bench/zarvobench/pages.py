"""The pages of a run and the HTTP server on 127.0.0.1 that serves them. Every page calls
back to the server from its onload handler, so the programs are timed from outside."""

import http.server
import threading
import time
import urllib.parse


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
<a class="pane" id="pop" href="/popup?s={session}&n={next_popup}" target="_blank"{popattr}>Neues Fenster</a>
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


# With the peer browsers a click asks for a window of its own through window.open: a plain
# target=_blank link opens a tab in Chromium, Falkon and GNOME Web, a window in ours. surf refuses
# window.open from a click and opens links with target=_blank in a new window (a new process of
# its own): where window.open gives no window, the click goes on to the link. The size is the one
# of the page area in ours and in the baseline.
POPUP_SCRIPT = ' onclick="return !window.open(this.href, \'_blank\', \'popup,width=1001,height=585\')"'


def make_handler(recorder, start_body, nav_body, navigations, popup_script=False):
    popattr = POPUP_SCRIPT if popup_script else ""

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
                                   next_popup=1, body=start_body, popattr=popattr)
            elif path == "/popup":
                page = PAGE.format(title="Fenster %d" % n, session=session, event="popup", n=n, then="",
                                   next_popup=n + 1, body=start_body, popattr=popattr)
            elif path == "/nav":
                then = ""
                if n < navigations:
                    then = ";location.href='/nav?s=%s&n=%d'" % (session, n + 1)
                page = PAGE.format(title="Seite %d" % n, session=session, event="nav", n=n, then=then,
                                   next_popup=1, body=nav_body, popattr=popattr)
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


def serve(recorder, page_kib, nav_page_kib, navigations, popup_script=False):
    """Starts the server on a free port of 127.0.0.1 in a thread of its own and returns it."""
    handler = make_handler(recorder, filler(page_kib), filler(nav_page_kib), navigations, popup_script)
    server = QuietServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
