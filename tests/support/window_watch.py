#!/usr/bin/env python3
"""Records every window made on an X display's root window, with
python3-xlib. scripts/run_ctest.sh gives the tests such a display as the
caller's own DISPLAY: a window recorded there is one that would have shown
on the desktop of whoever ran the tests.
Usage: window_watch.py DISPLAY LOG
Prints "ready" once it watches; appends one line per new window to LOG
("window 0x... WxH+X+Y"), flushed at once, until it is ended."""
import sys

from Xlib import X, display


def main():
    name, log_path = sys.argv[1:3]
    screen = display.Display(name)
    root = screen.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    screen.sync()
    print("ready", flush=True)
    with open(log_path, "a", encoding="utf-8") as log:
        while True:
            created = screen.next_event()
            if created.type == X.CreateNotify:
                log.write("window 0x%x %dx%d+%d+%d\n" % (created.window.id, created.width,
                                                         created.height, created.x, created.y))
                log.flush()


if __name__ == "__main__":
    main()
