#!/usr/bin/env python3
"""Plays the source side of an XDND drag and drop onto an X window, with
python3-xlib: XdndEnter, XdndPosition, waits for XdndStatus, XdndDrop,
answers the target's selection request, waits for XdndFinished.
As a real source does, it drops on the window under the point, descending
from the root window to the first window that carries XdndAware.
Usage: xdnd_drop.py ROOT_X ROOT_Y TYPE DATA_FILE [--incr CHUNK | --silent]
  --incr CHUNK  data longer than CHUNK bytes goes in pieces of CHUNK bytes,
                the ICCCM INCR transfer GTK and Qt use for large data
  --silent      the source never answers the selection request (hung)
Exit 0 once the target finished the drop with an action; 1 if it refused;
2 on a time-out or a protocol error."""
import argparse
import time

from Xlib import X, display
from Xlib.protocol import event

TIMEOUT = 10.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root_x", type=int)
    parser.add_argument("root_y", type=int)
    parser.add_argument("type_name")
    parser.add_argument("data_file")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--incr", type=int, default=0, metavar="CHUNK")
    mode.add_argument("--silent", action="store_true")
    args = parser.parse_args()
    root_x, root_y = args.root_x, args.root_y
    with open(args.data_file, "rb") as f:
        data = f.read()
    d = display.Display()
    atom = lambda name: d.intern_atom(name)
    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = aware_window_at(root, root_x, root_y, atom)
    if target is None:
        print("no XdndAware window at", root_x, root_y)
        return 2
    data_type = atom(args.type_name)
    server = Server(d, atom, data, args.incr, args.silent)
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)

    def send(message, values):
        values = values + [0] * (5 - len(values))
        target.send_event(event.ClientMessage(window=target, client_type=atom(message),
                                              data=(32, values)), event_mask=0)
        d.flush()

    send("XdndEnter", [source.id, 5 << 24, data_type])
    send("XdndPosition", [source.id, 0, (root_x << 16) | root_y, X.CurrentTime,
                          atom("XdndActionCopy")])
    status = server.wait_for(atom("XdndStatus"))
    if status is None:
        print("no XdndStatus")
        return 2
    if not status.data[1][1] & 1:
        print("the target does not accept the drop here")
        send("XdndLeave", [source.id])
        return 1
    send("XdndDrop", [source.id, 0, X.CurrentTime])
    finished = server.wait_for(atom("XdndFinished"))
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


class Server:
    """Serves the target's selection requests (whole, in INCR pieces, or
    not at all) while waiting for a message from the target."""

    def __init__(self, d, atom, data, chunk, silent):
        self.d, self.atom, self.data = d, atom, data
        self.chunk, self.silent = chunk, silent
        self.incr = None  # (requestor, property, type, data still to send)

    def wait_for(self, message):
        """Serves requests until a ClientMessage `message` arrives."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if not self.d.pending_events():
                time.sleep(0.01)
                continue
            e = self.d.next_event()
            if e.type == X.ClientMessage and e.client_type == message:
                return e
            if e.type == X.SelectionRequest and not self.silent:
                self.answer(e)
            if e.type == X.PropertyNotify and e.state == X.PropertyDelete:
                self.next_piece(e)
        return None

    def answer(self, request):
        requestor = request.requestor
        prop = request.property or request.target
        if self.chunk and len(self.data) > self.chunk:
            # The target deletes the property to ask for each next piece.
            requestor.change_attributes(event_mask=X.PropertyChangeMask)
            requestor.change_property(prop, self.atom("INCR"), 32, [len(self.data)])
            self.incr = (requestor, prop, request.target, self.data)
        else:
            requestor.change_property(prop, request.target, 8, self.data)
        requestor.send_event(event.SelectionNotify(time=request.time, requestor=requestor,
                                                   selection=request.selection,
                                                   target=request.target, property=prop),
                             event_mask=0)
        self.d.flush()

    def next_piece(self, e):
        if self.incr is None:
            return
        requestor, prop, type_atom, rest = self.incr
        if e.window.id != requestor.id or e.atom != prop:
            return
        # The last piece is empty: it ends the transfer.
        piece = rest[:self.chunk]
        requestor.change_property(prop, type_atom, 8, piece)
        self.incr = (requestor, prop, type_atom, rest[self.chunk:]) if piece else None
        if not piece:
            requestor.change_attributes(event_mask=0)
        self.d.flush()


if __name__ == "__main__":
    raise SystemExit(main())
