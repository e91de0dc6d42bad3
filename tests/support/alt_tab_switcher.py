#!/usr/bin/env python3
"""Plays a window manager's Alt+Tab switcher on the X server of DISPLAY, with
python3-xlib, as the X events of Cinnamon's switcher go: it grabs the
keyboard, puts the focus at PointerRoot while its grab lasts (a window of
another program under the pointer then hears FocusIn, detail NotifyPointer),
maps its popup over the pointer (that window hears LeaveNotify), and once
the popup is gone activates the chosen window with the time of the key press
that began it all, as a window manager does with the event's time.
Usage: alt_tab_switcher.py WINDOW
Prints "activated" once it asked for the focus on WINDOW; exit 0."""
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

# How long the popup stays: a hand holding Alt.
POPUP_SECONDS = 0.3


def server_time(dpy, window):
    """The server's time now, read off a property change of our own."""
    window.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b"switcher")
    dpy.flush()
    while True:
        e = dpy.next_event()
        if e.type == X.PropertyNotify and e.window == window:
            return e.time


def main():
    chosen = int(sys.argv[1], 0)
    dpy = display.Display()
    screen = dpy.screen()
    root = screen.root
    clock = root.create_window(0, 0, 1, 1, 0, screen.root_depth,
                               event_mask=X.PropertyChangeMask)
    pressed = server_time(dpy, clock)
    root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, pressed)
    dpy.set_input_focus(X.PointerRoot, X.RevertToPointerRoot, pressed)
    dpy.sync()
    popup = root.create_window(0, 0, screen.width_in_pixels, screen.height_in_pixels, 0,
                               screen.root_depth, override_redirect=True,
                               background_pixel=screen.black_pixel)
    popup.map()
    dpy.sync()
    time.sleep(POPUP_SECONDS)
    popup.unmap()
    dpy.ungrab_keyboard(X.CurrentTime)
    target = dpy.create_resource_object("window", chosen)
    target.configure(stack_mode=X.Above)
    dpy.set_input_focus(target, X.RevertToParent, pressed)
    active = dpy.intern_atom("_NET_ACTIVE_WINDOW")
    root.change_property(active, Xatom.WINDOW, 32, [chosen])
    dpy.sync()
    print("activated", flush=True)


if __name__ == "__main__":
    main()
