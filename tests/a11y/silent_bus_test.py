#!/usr/bin/python3
"""An accessibility bus that never answers: a stand-in launcher on the
session bus says a screen reader runs and gives the address of a socket
that takes connections and never says a word. The bridge's first calls
would wait on it, so the program must not start the bridge: it gives the
bus a moment, stays off it, loads nothing of ATK, and its window answers
all along.
Usage: silent_bus_test.py BRELQUIN_WITH_YT_DLP"""
import os
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader_test as s  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

LAUNCHER = """<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="read"/>
    <property name="ScreenReaderEnabled" type="b" access="read"/>
  </interface>
</node>"""


def main(program):
    work = tempfile.mkdtemp()
    children = []
    try:
        silent_path = os.path.join(work, "silent")
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        silent.bind(silent_path)
        silent.listen(4)
        silent.setblocking(False)
        env, fake, app = s.start_session(work, children, program, launcher=False)
        s.wait_for(lambda: s.on_session_bus(env, app.pid), "the program on the session bus")

        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(LAUNCHER)

        def call(connection, sender, path, interface, method, args, invocation):
            invocation.return_value(GLib.Variant("(s)", ("unix:path=" + silent_path,)))

        def get(connection, sender, path, interface, name):
            return GLib.Variant("b", True)

        for interface in info.interfaces:
            bus.register_object("/org/a11y/bus", interface, call, get, None)
        Gio.bus_own_name_on_connection(bus, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE, None, None)

        accepted = []

        def taken():
            try:
                accepted.append(silent.accept()[0])
            except BlockingIOError:
                pass
            return accepted

        s.wait_for(taken, "the program knocking at the silent bus")
        # The window answers while the bus is silent.
        window = subprocess.run(["xdotool", "search", "--class", "Tovaskel"], capture_output=True,
                                text=True).stdout.split()[0]
        s.xdotool("windowfocus", "--sync", window)
        s.xdotool("type", "--delay", "10", "https://example.com/watch")
        s.xdotool("key", "--clearmodifiers", "Return")
        s.wait_for(lambda: os.path.exists(fake + ".args") and "-F" in open(fake + ".args").read().split(),
                   "the listing run while the bus is silent")

        def hung_up():
            accepted[0].setblocking(False)
            try:
                return accepted[0].recv(4096) == b""
            except BlockingIOError:
                return False

        s.wait_for(hung_up, "the program giving up the silent bus", 10)
        s.check(app.poll() is None, "the program still running")
        s.check(not s.loaded(app.pid, "libatk"), "nothing of ATK loaded")
    finally:
        s.end_session(work, children)


if __name__ == "__main__":
    main(sys.argv[1])
    print("failures:", len(s.failures))
    sys.exit(1 if s.failures else 0)
