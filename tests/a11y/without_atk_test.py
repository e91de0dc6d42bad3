#!/usr/bin/python3
"""A machine without ATK's bridge: a screen reader starts, the bridge the
program finds is one without its functions (a stand-in shadowing Debian's
through LD_LIBRARY_PATH), and the program runs as ever, off the
accessibility bus: its window answers and a listing gives its verdict.
Usage: without_atk_test.py BRELQUIN_WITH_YT_DLP"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader_test as s  # noqa: E402


def main(program):
    work = tempfile.mkdtemp()
    children = []
    try:
        stand_in = os.path.join(work, "lib")
        os.makedirs(stand_in)
        subprocess.run(["cc", "-shared", "-x", "c", "-o",
                        os.path.join(stand_in, "libatk-bridge-2.0.so.0"), "/dev/null"], check=True)
        env, fake, app = s.start_session(work, children, program, {"LD_LIBRARY_PATH": stand_in})
        s.wait_for(lambda: s.on_session_bus(env, app.pid), "the program on the session bus")
        subprocess.run(["busctl", "--user", "set-property", "org.a11y.Bus", "/org/a11y/bus",
                        "org.a11y.Status", "ScreenReaderEnabled", "b", "true"], env=env, check=True)
        # Once it has heard of the screen reader (and tried to load the
        # bridge), the program leaves the session bus.
        s.wait_for(lambda: not s.on_session_bus(env, app.pid), "the program done with the bus")
        # The window still works: a listing through the keyboard.
        window = subprocess.run(["xdotool", "search", "--class", "Tovaskel"], capture_output=True,
                                text=True).stdout.split()[0]
        s.xdotool("windowfocus", "--sync", window)
        s.xdotool("type", "--delay", "10", "https://example.com/watch")
        s.xdotool("key", "--clearmodifiers", "Return")
        s.wait_for(lambda: os.path.exists(fake + ".args") and "-F" in open(fake + ".args").read().split(),
                   "the listing run")
        s.check(app.poll() is None, "the program still running")
        s.check(s.our_app() is None, "the program not on the accessibility bus")
    finally:
        s.end_session(work, children)


if __name__ == "__main__":
    main(sys.argv[1])
    print("failures:", len(s.failures))
    sys.exit(1 if s.failures else 0)
