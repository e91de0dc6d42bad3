#!/usr/bin/env python3
"""Plays the source side of an XDND drag and drop onto an X window, with
python3-xlib: XdndEnter, XdndPosition, waits for XdndStatus, XdndDrop,
answers the target's selection request, waits for XdndFinished.
As a real source does, it drops on the window under the point, descending
from the root window to the first window that carries XdndAware.
Usage: xdnd_drop.py ROOT_X ROOT_Y TYPE DATA_FILE
Exit 0 once the target finished the drop with an action; 1 if it refused;
2 on a time-out or a protocol error."""
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

TIMEOUT = 10.0


def main():
    root_x, root_y, type_name, data_file = sys.argv[1:5]
    with open(data_file, "rb") as f:
        data = f.read()
    d = display.Display()
    atom = lambda name: d.intern_atom(name)
    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = aware_window_at(root, int(root_x), int(root_y), atom)
    if target is None:
        print("no XdndAware window at", root_x, root_y)
        return 2
    data_type = atom(type_name)
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)

    def send(message, values):
        values = values + [0] * (5 - len(values))
        target.send_event(event.ClientMessage(window=target, client_type=atom(message),
                                              data=(32, values)), event_mask=0)
        d.flush()

    send("XdndEnter", [source.id, 5 << 24, data_type])
    send("XdndPosition", [source.id, 0, (int(root_x) << 16) | int(root_y), X.CurrentTime,
                          atom("XdndActionCopy")])
    status = wait_for(d, atom("XdndStatus"), source, data, atom)
    if status is None:
        print("no XdndStatus")
        return 2
    if not status.data[1][1] & 1:
        print("the target does not accept the drop here")
        send("XdndLeave", [source.id])
        return 1
    send("XdndDrop", [source.id, 0, X.CurrentTime])
    finished = wait_for(d, atom("XdndFinished"), source, data, atom)
    if finished is None:
        print("no XdndFinished")
        return 2
    # tkdnd 2.6 reports acceptance in bit 1 of l[1], not bit 0 as XDND 5
    # asks; the action it performed (l[2]) says it all.
    if finished.data[1][2] != atom("XdndActionCopy"):
        print("the drop finished without a copy:", list(finished.data[1]))
        return 1
    return 0


def aware_window_at(root, x, y, atom):
    """The first window under root position x, y that carries XdndAware."""
    window = root
    while True:
        # The child of `window` that holds the point, if any.
        child = window.translate_coords(root, x, y).child
        if not child:
            return None
        if child.get_full_property(atom("XdndAware"), X.AnyPropertyType):
            return child
        window = child


def wait_for(d, message, source, data, atom):
    """Serves selection requests until a ClientMessage `message` arrives."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if not d.pending_events():
            time.sleep(0.01)
            continue
        e = d.next_event()
        if e.type == X.ClientMessage and e.client_type == message:
            return e
        if e.type == X.SelectionRequest:
            answer(d, e, data)
    return None


def answer(d, request, data):
    requestor = request.requestor
    prop = request.property or request.target
    requestor.change_property(prop, request.target, 8, data)
    requestor.send_event(event.SelectionNotify(time=request.time, requestor=requestor,
                                               selection=request.selection,
                                               target=request.target, property=prop),
                         event_mask=0)
    d.flush()


if __name__ == "__main__":
    sys.exit(main())
