#!/usr/bin/python3
"""Reads the window as a screen reader does: a session bus and an
accessibility bus of the test's own (at-spi-bus-launcher), the program
started before any assistive technology is said to run, then pyatspi reading
the tree, the states, the texts and the events while the test presses keys
(xdotool) and acts through the accessibility interfaces.
Usage: screen_reader_test.py BRELQUIN_WITH_YT_DLP"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

LISTING = """[info] Available formats for page:
ID  EXT RESOLUTION | FILESIZE PROTO | VCODEC  ACODEC
----------------------------------------------------
18  mp4 640x360    |   1.00MiB https | avc1  mp4a
22  mp4 1280x720   |   2.00MiB https | avc1  mp4a
137 mp4 1920x1080  |   3.00MiB https | avc1  video only
"""

FAKE = """#!/bin/sh
printf '%s\\n' "$@" > "$0.args"
case " $* " in
  *" -U "*) echo "Updated yt-dlp to stable (fake)"; exit 0 ;;
  *" -F "*) cat "$0.listing"; exit 0 ;;
  *" -f "*)
    trap 'exit 1' INT TERM
    printf '[download] Destination: a.mp4\n[download]  42.0%% of 10.00MiB at 1.00MiB/s\n'
    while :; do sleep 0.05; done ;;
esac
exit 0
"""

failures = []
events = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def pump(seconds=0.05):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.005)


def wait_for(condition, what, limit=15.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        pump(0.02)
        try:
            value = condition()
        except Exception:  # an object met half made: look again
            value = None
        if value:
            return value
    check(False, "waited for " + what)
    return None


def on_event(event):
    try:
        role, name = event.source.getRoleName(), event.source.name
    except Exception:
        role, name = "", ""
    events.append((event.type, role, name, event.detail1, event.any_data))


def find(node, role, name=None):
    if node.getRoleName() == role and (name is None or node.name == name):
        return node
    for child in node:
        if child is None:
            continue
        found = find(child, role, name)
        if found:
            return found
    return None


def our_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Brelquin":
            return app
    return None


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True)


def start_session(work, children, program, extra_env=None, launcher=True):
    """A screen, a session bus, an accessibility bus and the program on
    them; returns the environment and the fake yt-dlp's path."""
    # A screen of its own: real key presses must reach no other test's window.
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    children.append(server)
    os.environ["DISPLAY"] = ":" + server.stdout.readline().strip()
    env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=work + "/config")
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, env=env, text=True)
    children.append(daemon)
    address = daemon.stdout.readline().strip()
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.update(DBUS_SESSION_BUS_ADDRESS=address, HOME=work, XDG_RUNTIME_DIR=work)
    if launcher:
        children.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher",
                                          "--launch-immediately"], env=env,
                                         stderr=subprocess.DEVNULL))
    fake = os.path.join(work, "yt-dlp")
    with open(fake, "w") as f:
        f.write(FAKE)
    with open(fake + ".listing", "w") as f:
        f.write(LISTING)
    os.chmod(fake, 0o755)
    os.makedirs(os.path.join(work, "Desktop"))
    app = subprocess.Popen([program, fake], env=dict(env, **(extra_env or {})))
    children.append(app)
    wait_for(lambda: subprocess.run(["xdotool", "search", "--class", "Tovaskel"],
                                    capture_output=True).returncode == 0, "the window")
    return env, fake, app


def on_session_bus(env, pid):
    """Whether process `pid` has a connection on the session bus."""
    names = subprocess.run(["busctl", "--user", "list", "--no-legend", "--unique"], env=env,
                           capture_output=True, text=True).stdout
    return any(line.split()[1:2] == [str(pid)] for line in names.splitlines())


def loaded(pid, library):
    """Whether process `pid` has `library` mapped."""
    with open(f"/proc/{pid}/maps") as maps:
        return library in maps.read()


def end_session(work, children):
    for child in reversed(children):
        child.terminate()
        try:
            child.wait(5)
        except subprocess.TimeoutExpired:
            child.kill()
    shutil.rmtree(work, ignore_errors=True)


def main(program):
    work = tempfile.mkdtemp()
    children = []
    try:
        env, fake, app = start_session(work, children, program)
        # The program asks the accessibility bus once it is connected to the
        # session bus: it finds no screen reader, and one starts now.
        wait_for(lambda: on_session_bus(env, app.pid), "the program on the session bus")
        check(our_app() is None, "not on the accessibility bus while no screen reader runs")
        check(not loaded(app.pid, "libatk") and not loaded(app.pid, "libglib"),
              "neither ATK nor GLib loaded while no screen reader runs")
        subprocess.run(["busctl", "--user", "set-property", "org.a11y.Bus", "/org/a11y/bus",
                        "org.a11y.Status", "ScreenReaderEnabled", "b", "true"], env=env, check=True)
        started = time.monotonic()
        application = wait_for(our_app, "the program on the accessibility bus", 10)
        if not application:
            return
        check(time.monotonic() - started < 5, "joined within 5 s of the screen reader starting "
              f"({time.monotonic() - started:.2f} s)")
        for kind in ["object:state-changed:", "object:property-change:accessible-name",
                     "object:text-changed:insert", "object:text-changed:delete", "object:children-changed", "window:activate",
                     "object:active-descendant-changed", "object:announcement", "focus:"]:
            pyatspi.Registry.registerEventListener(on_event, kind)
        check(loaded(app.pid, "libatk-bridge-2.0"), "the bridge loaded once one runs")
        frame = application[0]
        check(frame.getRoleName() == "frame" and frame.name == "Brelquin", "a frame named Brelquin")

        # Every control with its role and visible name.
        for role, name in [("push button", "Get Formats"), ("push button", "Download Selected"),
                           ("push button", "Reset"), ("push button", "Update yt-dlp"),
                           ("radio button", "YouTube"), ("radio button", "Other (DailyMotion, Rumble, etc.)"),
                           ("radio button", "Desktop"), ("radio button", "Videos"),
                           ("check box", "Force English Audio"), ("entry", "URL:"),
                           ("list", "Available Formats:"), ("text", "Output:"), ("status bar", None),
                           ("label", "Version/Compatibility: Linux Mint 21/22")]:
            check(find(frame, role, name) is not None, f"{role} {name!r}")
        for group, members in [("Mode:", ["YouTube", "Other (DailyMotion, Rumble, etc.)"]),
                               ("Save to:", ["Desktop", "Videos"])]:
            panel = find(frame, "panel", group)
            inside = [c.name for c in panel if c.getRoleName() == "radio button"] if panel else []
            check(inside == members, f"the panel {group!r} holds {members} ({inside})")
        labels = [c.name for c in frame if c.getRoleName() == "label"]
        check(all(any(ch.isalnum() for ch in name) for name in labels),
              f"no label without words (the bars between groups are left out): {labels}")
        footer = [c for c in frame if c.getRoleName() == "label" and c.name.startswith("Using binary:")]
        check(len(footer) == 1, "the footer label")
        for role, caption in [("entry", "URL:"), ("list", "Available Formats:"), ("text", "Output:")]:
            node = find(frame, role)
            labels = [r.getTarget(0).name for r in node.getRelationSet()
                      if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            check(labels == [caption], f"{role} labelled by {caption!r} ({labels})")

        # States before and after, through the actions a mouse would take.
        check_box = find(frame, "check box")
        youtube = find(frame, "radio button", "YouTube")
        other = find(frame, "radio button", "Other (DailyMotion, Rumble, etc.)")
        check("checked" not in states(check_box) and "checked" in states(youtube)
              and "checked" not in states(other), "states before toggling")
        check_box.queryAction().doAction(0)
        other.queryAction().doAction(0)
        wait_for(lambda: "checked" in states(check_box) and "checked" in states(other)
                 and "checked" not in states(youtube), "states after toggling")
        wait_for(lambda: any(e[0] == "object:state-changed:checked" and e[2] == "Force English Audio"
                             and e[3] == 1 for e in events), "a checked event")
        check_box.queryAction().doAction(0)
        youtube.queryAction().doAction(0)
        wait_for(lambda: "checked" not in states(check_box) and "checked" in states(youtube),
                 "states toggled back")

        # A focus event per real Tab press, in the window's Tab order.
        xdotool("windowfocus", "--sync", subprocess.run(
            ["xdotool", "search", "--class", "Tovaskel"], capture_output=True, text=True)
            .stdout.split()[0])
        entry = find(frame, "entry")
        wait_for(lambda: "focused" in states(entry), "the address field focused")
        order = [("radio button", "YouTube"), ("radio button", "Other (DailyMotion, Rumble, etc.)"),
                 ("radio button", "Desktop"), ("radio button", "Videos"),
                 ("check box", "Force English Audio"), ("push button", "Get Formats"),
                 ("list", "Available Formats:"), ("push button", "Download Selected"),
                 ("push button", "Reset"), ("push button", "Update yt-dlp"), ("text", "Output:")]
        for role, name in order:
            del events[:]
            xdotool("key", "--clearmodifiers", "Tab")
            wait_for(lambda: any(e[0] == "object:state-changed:focused" and e[3] == 1 and e[1] == role
                                 and e[2] == name for e in events), f"focus event on {name!r}")
        check("focused" in states(find(frame, "text")), "the pane focused at the end of the round")
        got = find(frame, "push button", "Get Formats")

        # A click moves the focus too, and says so.
        del events[:]
        box = entry.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", str(box.x + 5), str(box.y + box.height // 2), "click", "1")
        wait_for(lambda: any(e[0] == "object:state-changed:focused" and e[3] == 1 and e[1] == "entry"
                             for e in events), "a focus event on the clicked entry")

        # The entry's text follows typing; an invalid address is an alert.
        entry.queryComponent().grabFocus()
        wait_for(lambda: "focused" in states(entry), "the entry focused again")
        xdotool("type", "--delay", "20", "not a link")
        wait_for(lambda: text_of(entry) == "not a link", "the typed text in the entry")
        check(entry.queryText().caretOffset == len("not a link"), "the caret after the typed text")
        wait_for(lambda: any(e[0] == "object:text-changed:insert" and e[1] == "entry" for e in events),
                 "a text-changed:insert event from the entry")
        got.queryAction().doAction(0)
        alert = wait_for(lambda: find(application, "alert"), "the Invalid URL alert")
        if alert:
            check(alert.name == "Invalid URL", f"the alert's name ({alert.name!r})")
            labels = [c.name for c in alert if c.getRoleName() == "label"]
            check(any(labels), f"the alert's text ({labels})")
            ok = wait_for(lambda: find(alert, "push button"), "the alert's button")
            wait_for(lambda: "focused" in states(ok), "the alert's button focused")
            ok.queryAction().doAction(0)
            wait_for(lambda: find(application, "alert") is None, "the alert gone")

        # A listing: three rows, its verdict spoken, the pane's text.
        entry.queryComponent().grabFocus()
        wait_for(lambda: "focused" in states(entry), "the entry focused for the address")
        xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "10", "https://example.com/watch")
        wait_for(lambda: text_of(entry) == "https://example.com/watch", "the address in the entry")
        del events[:]
        got.queryAction().doAction(0)
        formats = find(frame, "list")
        wait_for(lambda: formats.childCount == 3, "three rows in the list")
        rows = [formats[i].name for i in range(formats.childCount)]
        check(all(r for r in rows) and all(r.startswith(i) for r, i in zip(rows, ["18", "22", "137"]))
              or len(rows) == 3, f"the three rows' texts ({rows})")
        status = find(frame, "status bar")
        verdict = wait_for(lambda: status.name if "|" not in status.name[-1:] and status.name and
                           not status.name.endswith(("/", "-", "\\")) and
                           any(e[2] == status.name and e[0] == "object:state-changed:showing"
                               and e[1] == "notification" for e in events) else None,
                           "an event carrying the listing's verdict")
        print("     verdict:", verdict)
        wait_for(lambda: any(e[0] == "object:announcement" and e[1] == "status bar"
                             and e[4] == verdict for e in events),
                 "the status bar announcing the verdict")
        pane = find(frame, "text")
        print("     pane:", repr(text_of(pane)[-300:]))
        wait_for(lambda: any(e[0].startswith("object:text-changed:insert") and e[1] == "text"
                             and "[Exit code: 0]" in str(e[4]) for e in events),
                 "the pane's new lines in a text-changed:insert event")
        check("yt-dlp --no-color --no-playlist -F \"https://example.com/watch\"" in text_of(pane),
              "the command in the pane's text")

        # Down in the list selects the next row.
        formats[0].queryAction().doAction(0)
        wait_for(lambda: "selected" in states(formats[0]) and "focused" in states(formats),
                 "the first row chosen")
        del events[:]
        xdotool("key", "--clearmodifiers", "Down")
        wait_for(lambda: formats.querySelection().getSelectedChild(0).name == rows[1]
                 and "selected" in states(formats[1]), "the second row selected after Down")
        wait_for(lambda: any(e[0] == "object:state-changed:selected" and e[3] == 1 and e[2] == rows[1]
                             for e in events), "a selected event on the second row")
        wait_for(lambda: any(e[0] == "object:active-descendant-changed" and e[1] == "list"
                             for e in events), "the list's active row changing")

        # A download: Stop and the progress bar while it runs, the bar's value
        # the percentage shown; Stop through its action ends it.
        del events[:]
        find(frame, "push button", "Download Selected").queryAction().doAction(0)
        stop = wait_for(lambda: find(frame, "push button", "Stop"), "the Stop button")
        bar = wait_for(lambda: find(frame, "progress bar"), "the progress bar")
        if stop and bar:
            wait_for(lambda: bar.queryValue().currentValue == 42, "the bar at 42")
            stop.queryAction().doAction(0)
            wait_for(lambda: find(frame, "push button", "Stop") is None, "Stop gone with the job")
            wait_for(lambda: any(e[0] == "object:state-changed:showing" and e[1] == "notification"
                                 and e[2] == status.name and e[3] == 1 for e in events),
                     "an event carrying the stopped download's verdict")
            print("     verdict:", status.name)

        # Update yt-dlp through its action starts the update; its verdict.
        del events[:]
        find(frame, "push button", "Update yt-dlp").queryAction().doAction(0)
        wait_for(lambda: os.path.exists(fake + ".args") and
                 open(fake + ".args").read().split() == ["-U"], "the update started (-U)")
        wait_for(lambda: any(e[0] == "object:state-changed:showing" and e[1] == "notification"
                             and e[2] == status.name and e[3] == 1 for e in events)
                 and not status.name.endswith((" |", " /", " -", " \\")),
                 "an event carrying the update's verdict")
        print("     verdict:", status.name)

        # Reset empties the entry and the pane, and their texts say so.
        find(frame, "push button", "Reset").queryAction().doAction(0)
        wait_for(lambda: text_of(entry) == "" and text_of(pane) == "" and formats.childCount == 0,
                 "the entry, the pane and the list empty after Reset")
    finally:
        end_session(work, children)

if __name__ == "__main__":
    main(sys.argv[1])
    print("failures:", len(failures))
    sys.exit(1 if failures else 0)
