#!/usr/bin/python3
"""What Orca would speak: the program started with no screen reader, then
Orca started on the same private buses (its own HOME, its speech written to
its debug file); real Tab presses from the address to "Get Formats", then
Space on it. Orca's start turns on the accessibility bus's flag, and the
program must join by itself.
Usage: orca_speech_test.py BRELQUIN_WITH_YT_DLP"""
import os
import re
import select
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader_test as s  # noqa: E402


class OrcaDebug:
    """Orca's debug output as it writes it. Orca buffers a debug file fully
    but writes a terminal line by line, so its debug file is the terminal
    side of a pseudo-terminal whose other side is read here."""

    def __init__(self):
        self.master, self.terminal = os.openpty()
        self.output = b""

    def spoken(self):
        while select.select([self.master], [], [], 0)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            self.output += chunk
        return re.findall(r"SPEECH OUTPUT: '(.*?)'", self.output.decode("utf-8", "replace"))


def main(program):
    work = tempfile.mkdtemp()
    children = []
    try:
        env, fake, app = s.start_session(work, children, program)
        s.wait_for(lambda: s.on_session_bus(env, app.pid), "the program on the session bus")
        window = subprocess.run(["xdotool", "search", "--class", "Tovaskel"], capture_output=True,
                                text=True).stdout.split()[0]
        s.xdotool("windowfocus", "--sync", window)
        s.xdotool("type", "--delay", "10", "https://example.com/watch")
        debug = OrcaDebug()
        orca = subprocess.Popen(["orca", "--debug-file=/dev/stdout"], env=env,
                                stdout=debug.terminal, stderr=subprocess.DEVNULL)
        os.close(debug.terminal)
        children.append(orca)
        spoken = debug.spoken
        s.wait_for(lambda: "URL: entry." in spoken(),
                   "Orca saying the focused address field", 30)
        for name in ["YouTube.", "Other (DailyMotion, Rumble, etc.)", "Desktop.", "Videos.",
                     "Force English Audio check box not checked.", "Get Formats push button."]:
            before = len(spoken())
            s.xdotool("key", "--clearmodifiers", "Tab")
            s.wait_for(lambda: name in spoken()[before:], f"Orca saying {name!r}")
        said = spoken()
        print("     Orca from the start to Get Formats:", said)
        s.check(said[-1:] == ["Get Formats push button."], "Orca's last words at Get Formats")
        before = len(spoken())
        s.xdotool("key", "--clearmodifiers", "space")
        s.wait_for(lambda: any("Formats loaded — 3 option(s) found." in line
                               for line in spoken()[before:]),
                   "Orca saying the listing's verdict")
        print("     Orca after Space:", spoken()[before:])
    finally:
        s.end_session(work, children)


if __name__ == "__main__":
    main(sys.argv[1])
    print("failures:", len(s.failures))
    sys.exit(1 if s.failures else 0)
