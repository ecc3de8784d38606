#!/usr/bin/env python3
"""Reads the real program through the accessibility bus, as a screen reader on Linux
does: every field of the first board is one label naming its row, column and content,
with its caption as its text; there are no unnamed squares and no scroll bars; a click
at a field's place selects it and the "3" button, pressed through its action, writes 3.

Run under xvfb-run with Debian's python3 (the one python3-pyatspi serves):
  screen_reader.py BINARY
It starts a session bus of its own and the accessibility bus with its registry on it,
so that no desktop of the caller's is read; it skips (exit code 77) only when those
buses cannot start.
"""
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from xscreen import PATIENCE, Screen, exit_code, fail, run, start_program, wait_for

SKIPPED = 77
FIELD_NAME = re.compile(r"Row ([1-6]), column ([1-6]): (black, sum (\d+)|empty)$")


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIPPED)


def start_session_bus(environment):
    """A private session bus; its address, or a skip when it cannot start."""
    try:
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    except OSError as error:
        skip("cannot start a session bus: %s" % error)
    ready, _, _ = select.select([bus.stdout], [], [], PATIENCE)
    address = bus.stdout.readline().decode().strip() if ready else ""
    if not address:
        bus.kill()
        skip("the session bus did not start")
    return bus, address


def start_accessibility_bus(environment):
    """at-spi2-core's launcher, which starts the accessibility bus and its registry and
    answers org.a11y.Bus on the session bus, or a skip."""
    from gi.repository import Gio, GLib  # pylint: disable=import-outside-toplevel
    try:
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=environment, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
    except OSError as error:
        skip("cannot start the accessibility bus: %s" % error)
    session = Gio.DBusConnection.new_for_address_sync(
        environment["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def address():
        try:
            reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                      "GetAddress", None, GLib.VariantType("(s)"),
                                      Gio.DBusCallFlags.NONE, 1000, None)
            return reply.unpack()[0]
        except GLib.Error:
            return None

    # A skip on a busy machine would hide the test: the buses get the same patience as
    # the window.
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        if launcher.poll() is None and address():
            return launcher
        GLib.usleep(100000)
    stop(launcher)
    skip("the accessibility bus did not start")
    return None


def stop(process):
    """Ends a process started here in a session of its own, with what it started."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def tree(node):
    """Every accessible object below node."""
    for child in node:
        if child is not None:
            yield child
            yield from tree(child)


def settle(predicate):
    """predicate, asked once the bus's pending signals have reached pyatspi's cache."""
    from gi.repository import GLib  # pylint: disable=import-outside-toplevel
    context = GLib.MainContext.default()

    def settled():
        while context.pending():
            context.iteration(False)
        return predicate()
    return settled


def find_application(pyatspi, program):
    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Tallimo" and app.childCount > 0:
                return app
        return None
    return wait_for(settle(application), "the program on the accessibility bus", process=program)


def check_fields(pyatspi, client):
    """The first board's 25 fields: named by place and content, their text the caption."""
    fields = {}
    for child in client:
        match = FIELD_NAME.match(child.name)
        if not match:
            if child.getRole() == pyatspi.ROLE_FILLER and not child.name:
                fail("an unnamed filler beside the fields: a square is exposed")
            continue
        if child.getRole() != pyatspi.ROLE_LABEL:
            fail("%s is a %s, not a label" % (child.name, child.getRoleName()))
        place = (int(match.group(1)), int(match.group(2)))
        if place in fields:
            fail("two fields named for row %d, column %d" % place)
        shown = match.group(4) or ""
        text = child.queryText().getText(0, -1)
        if text != shown:
            fail("%s holds the text %r" % (child.name, text))
        fields[place] = child
    if sorted(fields) != [(r, c) for r in range(1, 6) for c in range(1, 6)]:
        fail("the fields named are %s, not the 5 x 5 board" % sorted(fields))
    blacks = [place for place, field in fields.items() if "black" in field.name]
    if len(blacks) not in (5, 10):  # 5 x 5 at Level 2 has 3 or 4 white fields per row
        fail("%d black fields on the first board" % len(blacks))
    return fields


def named(client, role, name):
    for child in client:
        if child.getRole() == role and child.name == name:
            return child
    fail("no %s named %r" % (role, name))
    return None


def main():
    binary = sys.argv[1]
    runtime = tempfile.mkdtemp(prefix="tallimo-a11y-")
    os.chmod(runtime, 0o700)
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    environment.pop("AT_SPI_BUS_ADDRESS", None)
    started = []
    program = None
    try:
        bus, session = start_session_bus(environment)
        started.append(bus)
        environment["DBUS_SESSION_BUS_ADDRESS"] = session
        started.append(start_accessibility_bus(environment))
        # Both pyatspi and the program find the accessibility bus through the session
        # bus, which is this test's own; an address from the caller's shell is not.
        os.environ.update(XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=session)
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        import pyatspi  # pylint: disable=import-outside-toplevel

        screen = Screen()
        program = start_program(binary, screen, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=session)
        app = find_application(pyatspi, program)
        frame = wait_for(settle(lambda: next((w for w in app if w is not None and w.name == "Tallimo"),
                                      None)), "the window", process=program)
        client = wait_for(settle(lambda: next((c for c in frame if c is not None and
                                               c.getRole() == pyatspi.ROLE_FILLER), None)),
                          "the window's client area", process=program)
        fields = wait_for(settle(lambda: client.childCount >= 36 and check_fields(pyatspi, client)),
                          "the board", process=program)
        for node in tree(frame):
            if node.getRole() == pyatspi.ROLE_SCROLL_BAR:
                fail("a scroll bar is exposed in %r" % node.parent.name)

        show = named(client, pyatspi.ROLE_PUSH_BUTTON, "Show")
        if show.getState().contains(pyatspi.STATE_ENABLED):
            fail("Show reads as enabled on a new board")
        if not named(client, pyatspi.ROLE_PUSH_BUTTON, "Done").getState().contains(
                pyatspi.STATE_ENABLED):
            fail("Done reads as disabled on a new board")

        # Where a screen reader clicks: the middle of the field's extents.
        place, field = next((p, f) for p, f in sorted(fields.items()) if f.name.endswith("empty"))
        prefix = "Row %d, column %d: " % place
        extents = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        screen.click(extents.x + extents.width // 2, extents.y + extents.height // 2)
        wait_for(settle(lambda: field.name == prefix + "selected"), prefix + "selected",
                 process=program)
        named(client, pyatspi.ROLE_PUSH_BUTTON, "3").queryAction().doAction(0)
        wait_for(settle(lambda: field.name == prefix + "3"), prefix + "3", process=program)
        if field.queryText().getText(0, -1) != "3":
            fail("%s holds the text %r" % (field.name, field.queryText().getText(0, -1)))

        screen.request_close(screen.find_client("Tallimo"))
        code = exit_code(program)
        if code != 0:
            fail("exit code %d" % code)
    finally:
        if program and program.poll() is None:
            program.kill()
        for process in reversed(started):
            stop(process)
        shutil.rmtree(runtime, ignore_errors=True)
    print("PASS: 25 fields read by place and content; a click selects, 3 writes 3")


if __name__ == "__main__":
    run(main)
