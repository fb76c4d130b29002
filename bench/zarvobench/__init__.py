"""The benchmark runner's parts: the page server (pages), the X display (display), the
processes and their memory and CPU time (processes), the file reads of the program
(reads), the rounds and their measurements (measure) and the report (report).

The runner needs Debian's python3-psutil and python3-xlib, both in scripts/setup.sh, and so
runs with Debian's own interpreter (/usr/bin/python3), where those packages are installed."""

OURS = "ours"
BASE = "baseline"
OURS_TITLE = "ZARVOBrowser"
OURS_POPUP_TITLE = "Zarvo - neues Fenster"
BASE_TITLE = "ZARVO-Baseline"
