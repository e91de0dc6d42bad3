#!/usr/bin/env python3
"""Plays the source side of an XDND drag and drop onto an X window, with
python3-xlib: XdndEnter, XdndPosition, waits for XdndStatus, XdndDrop,
answers the target's selection request, waits for XdndFinished. It can
also play the sources a hostile desktop has: ones that vanish, stall,
trickle, or announce more than they hold.
As a real source does, it drops on the window under the point, descending
from the root window to the first window that carries XdndAware.
Usage: xdnd_drop.py ROOT_X ROOT_Y TYPE DATA_FILE [options]
  --incr CHUNK        data longer than CHUNK bytes goes in pieces of CHUNK
                      bytes, the ICCCM INCR transfer GTK and Qt use for
                      large data (--incr 1 trickles it byte by byte)
  --piece-delay SEC   waits SEC seconds before each piece
  --announce BYTES    an INCR transfer announcing BYTES bytes, whose pieces
                      (if asked for) repeat the data file's bytes
  --append CHUNK      the data goes whole into one property, written in
                      pieces of CHUNK bytes appended one to another (a
                      property larger than one request may hold)
  --silent            the source never answers the selection request (hung)
  --vanish WHEN       destroys its window and ends: after-position (right
                      after XdndEnter and XdndPosition), after-leave (after
                      those and XdndLeave), mid-transfer (after the first
                      INCR piece)
  --type-list         names its types in the XdndTypeList property (with
                      three more of no use), as sources with many types do
  --ignore-status     drops even when the target said it would not take it
  --started FILE      creates FILE once the target asks for the data after
                      XdndDrop
  --drop-time TIME    the time XdndDrop carries (else CurrentTime)
  --early-data TEXT   hands TEXT over for requests made before XdndDrop (a
                      source whose data changes late)
  --refuse-after-drop answers requests for the data only until it sent
                      XdndDrop, and refuses later ones (as wlroots does for a
                      Wayland program's drag once no X window has its focus)
Prints the time each request for the data names ("asked as of TIME"), and
the number of data bytes it handed over ("sent N") last.
Exit 0 once the target finished the drop with an action; 1 if it refused;
2 on a time-out or a protocol error; 3 when it vanished as asked."""
import argparse
import time

from Xlib import X, Xatom, display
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
    mode.add_argument("--announce", type=int, default=0, metavar="BYTES")
    mode.add_argument("--append", type=int, default=0, metavar="CHUNK")
    mode.add_argument("--silent", action="store_true")
    parser.add_argument("--piece-delay", type=float, default=0.0)
    parser.add_argument("--vanish", choices=["after-position", "after-leave", "mid-transfer"])
    parser.add_argument("--type-list", action="store_true")
    parser.add_argument("--ignore-status", action="store_true")
    parser.add_argument("--started")
    parser.add_argument("--drop-time", type=int, default=X.CurrentTime)
    parser.add_argument("--refuse-after-drop", action="store_true")
    parser.add_argument("--early-data")
    args = parser.parse_args()
    with open(args.data_file, "rb") as f:
        data = f.read()
    d = display.Display()
    server = Server(d, data, args)
    try:
        return drag_and_drop(d, server, args)
    finally:
        print("sent", server.sent, flush=True)


def drag_and_drop(d, server, args):
    atom = d.intern_atom
    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = aware_window_at(root, args.root_x, args.root_y, atom)
    if target is None:
        print("no XdndAware window at", args.root_x, args.root_y)
        return 2
    data_type = atom(args.type_name)
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)

    def send(message, values):
        values = values + [0] * (5 - len(values))
        target.send_event(event.ClientMessage(window=target, client_type=atom(message),
                                              data=(32, values)), event_mask=0)
        d.flush()

    def vanish():
        source.destroy()
        d.close()
        return 3

    if args.type_list:
        types = [data_type] + [atom("text/x-of-no-use-%d" % i) for i in range(3)]
        source.change_property(atom("XdndTypeList"), Xatom.ATOM, 32, types)
        send("XdndEnter", [source.id, (5 << 24) | 1])
    else:
        send("XdndEnter", [source.id, 5 << 24, data_type])
    send("XdndPosition", [source.id, 0, (args.root_x << 16) | args.root_y, X.CurrentTime,
                          atom("XdndActionCopy")])
    if args.vanish == "after-position":
        return vanish()
    if args.vanish == "after-leave":
        send("XdndLeave", [source.id])
        return vanish()
    status = server.wait_for(atom("XdndStatus"))
    if status is None:
        print("no XdndStatus")
        return 2
    if not status.data[1][1] & 1 and not args.ignore_status:
        print("the target does not accept the drop here")
        send("XdndLeave", [source.id])
        return 1
    send("XdndDrop", [source.id, 0, args.drop_time])
    server.dropped = True
    finished = server.wait_for(atom("XdndFinished"))
    if server.vanished:
        return vanish()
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

    def __init__(self, d, data, args):
        self.d, self.atom, self.data, self.args = d, d.intern_atom, data, args
        self.chunk = args.incr or (64 * 1024 if args.announce else 0)
        # (requestor, property, type, size, bytes of it sent): the one
        # transfer served; a new request replaces it.
        self.incr = None
        self.sent = 0  # data bytes handed over
        self.vanished = False
        self.dropped = False  # XdndDrop was sent

    def wait_for(self, message):
        """Serves requests until a ClientMessage `message` arrives."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline and not self.vanished:
            if not self.d.pending_events():
                time.sleep(0.01)
                continue
            e = self.d.next_event()
            if e.type == X.ClientMessage and e.client_type == message:
                return e
            if e.type == X.SelectionRequest:
                print("asked as of", e.time, flush=True)
                if self.args.started and self.dropped:
                    open(self.args.started, "w").close()
                if self.args.refuse_after_drop and self.dropped:
                    self.refuse(e)
                elif not self.args.silent:
                    self.answer(e)
            if e.type == X.PropertyNotify and e.state == X.PropertyDelete:
                self.next_piece(e)
        return None

    def answer(self, request):
        if self.args.early_data is not None and not self.dropped:
            return self.answer_whole(request, self.args.early_data.encode())
        requestor = request.requestor
        prop = request.property or request.target
        size = self.args.announce or len(self.data)
        if self.args.announce or (self.chunk and len(self.data) > self.chunk):
            # The target deletes the property to ask for each next piece.
            requestor.change_attributes(event_mask=X.PropertyChangeMask)
            requestor.change_property(prop, self.atom("INCR"), 32, [size])
            self.incr = (requestor, prop, request.target, size, 0)
        elif self.args.append:
            requestor.change_property(prop, request.target, 8, b"")
            for at in range(0, len(self.data), self.args.append):
                requestor.change_property(prop, request.target, 8,
                                          self.data[at:at + self.args.append],
                                          mode=X.PropModeAppend)
            self.sent += len(self.data)
        else:
            requestor.change_property(prop, request.target, 8, self.data)
            self.sent += len(self.data)
        requestor.send_event(event.SelectionNotify(time=request.time, requestor=requestor,
                                                   selection=request.selection,
                                                   target=request.target, property=prop),
                             event_mask=0)
        self.d.flush()

    def answer_whole(self, request, data):
        requestor = request.requestor
        prop = request.property or request.target
        requestor.change_property(prop, request.target, 8, data)
        requestor.send_event(event.SelectionNotify(time=request.time, requestor=requestor,
                                                   selection=request.selection,
                                                   target=request.target, property=prop),
                             event_mask=0)
        self.d.flush()

    def refuse(self, request):
        requestor = request.requestor
        requestor.send_event(event.SelectionNotify(time=request.time, requestor=requestor,
                                                   selection=request.selection,
                                                   target=request.target, property=X.NONE),
                             event_mask=0)
        self.d.flush()

    def piece(self, offset, length):
        """`length` bytes of the data from `offset` on, the data repeated
        as often as an announced size needs."""
        whole = self.data or b"x"
        start = offset % len(whole)
        out = whole[start:start + length]
        while len(out) < length:
            out += whole[:length - len(out)]
        return out

    def next_piece(self, e):
        if self.incr is None:
            return
        requestor, prop, type_atom, size, offset = self.incr
        if e.window.id != requestor.id or e.atom != prop:
            return
        if self.args.vanish == "mid-transfer" and self.sent:
            self.vanished = True
            return
        if self.args.piece_delay:
            time.sleep(self.args.piece_delay)
        # The last piece is empty: it ends the transfer.
        piece = self.piece(offset, min(self.chunk, size - offset))
        requestor.change_property(prop, type_atom, 8, piece)
        self.sent += len(piece)
        self.incr = (requestor, prop, type_atom, size, offset + len(piece))
        if not piece:
            self.incr = None
            requestor.change_attributes(event_mask=0)
        self.d.flush()


if __name__ == "__main__":
    raise SystemExit(main())
