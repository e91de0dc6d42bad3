#!/usr/bin/env python3
"""A GTK 3 window whose whole area is a drag source of TEXT, for a test on
a Wayland compositor (run it with GDK_BACKEND=wayland): a native Wayland
program's drag. Prints "ready" once its window is on screen.
Usage: wayland_drag_source.py TEXT"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    text = sys.argv[1]
    window = Gtk.Window(title="Drag source")
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="drag me"))
    window.add(area)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    area.drag_source_add_text_targets()
    area.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_text(text, -1))
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
