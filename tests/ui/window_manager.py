#!/usr/bin/env python3
"""Plays the real program under a real window manager (openbox), which frames the
window and, in spite of the window's hints, offers to maximise it: the frame stands
at 314, 8 with the client area of 1040 x 567 below the menu, a maximise request
from the window manager does not leave the window maximised, and a real click on
openbox's close button ends the program with exit code 0.

On a screen narrower than the window (1024 x 768, run with "small") the frame
stands at 0, 8 instead and is cut to the screen's width, its height unchanged.

Run under xvfb-run: window_manager.py BINARY [small]
"""
import subprocess
import sys
import tempfile

from xscreen import (MENU_HEIGHT, Screen, check_board, clean_environment, exit_code, fail, run,
                     start_program, wait_for, wait_until_passes)

NET_WM_STATE_ADD = 1
SOURCE_USER = 2  # as a pager or the window manager's own button asks


def start_window_manager(screen, config_home):
    environment = clean_environment()
    # The packaged configuration, not the caller's own.
    environment["XDG_CONFIG_HOME"] = config_home
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: screen.property_values(screen.root, "_NET_SUPPORTING_WM_CHECK"),
             "openbox to manage the screen", process=manager)
    return manager


def check_placed(screen, client, when, small):
    frame = screen.frame(client)
    if frame == client:
        fail("%s: the window has no frame" % when)
    x, y, frame_width, _ = screen.root_geometry(frame)
    left, top, width, height = screen.root_geometry(client)
    if small:
        # Cut to the screen's width, frame and all; the frame's borders are even.
        place, expected_width = (0, 8), screen.attributes(screen.root).width - 2 * (left - x)
    else:
        place, expected_width = (314, 8), 1040
    if (x, y) != place:
        fail("%s: frame at %d, %d" % (when, x, y))
    if (width, height - MENU_HEIGHT) != (expected_width, 567):
        fail("%s: client area %d x %d below the menu" % (when, width, height - MENU_HEIGHT))
    return left, top


def click_close_box(screen, client):
    """A real click on openbox's close button, the rightmost in its title bar (the
    packaged theme): a square as high as the title, less the frame's border."""
    left, top, width, _ = screen.root_geometry(screen.frame(client))
    border, _, title, _ = screen.property_values(client, "_NET_FRAME_EXTENTS")
    screen.click(left + width - border - title // 2, top + title // 2)


def maximised(screen, client):
    state = screen.property_atoms(client, "_NET_WM_STATE")
    return [name for name in state if name.startswith("_NET_WM_STATE_MAXIMIZED")]


def main():
    binary, small = sys.argv[1], sys.argv[2:] == ["small"]
    screen = Screen()
    with tempfile.TemporaryDirectory() as config_home:
        manager = start_window_manager(screen, config_home)
        program = start_program(binary, screen)
        try:
            client = wait_for(lambda: screen.find_client("Tallimo"), "the window",
                              process=program)
            wait_until_passes(lambda: check_board(screen,
                                                  *check_placed(screen, client, "at start", small)),
                              "openbox to place the window and the board to be painted",
                              process=program)

            # A maximise shows only for a moment before the window undoes it; the change
            # of _NET_WM_STATE says that openbox has taken the request.
            screen.watch_properties(client)
            screen.tell_window_manager(client, "_NET_WM_STATE", NET_WM_STATE_ADD,
                                       screen.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                       screen.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), SOURCE_USER)
            state = screen.atom("_NET_WM_STATE")
            wait_for(lambda: state in screen.changed_properties(client),
                     "openbox to take the maximise request", process=program)
            wait_for(lambda: not maximised(screen, client), "the window to be unmaximised",
                     process=program)
            wait_until_passes(lambda: check_placed(screen, client, "after the maximise request",
                                                   small),
                              "openbox to put the window back", process=program)

            click_close_box(screen, client)
            code = exit_code(program)
        finally:
            if program.poll() is None:
                program.kill()
            manager.terminate()
            manager.wait()
    if code != 0:
        fail("exit code %d" % code)
    print("PASS: under openbox, placed, not left maximised, closed with exit code 0")


if __name__ == "__main__":
    run(main)
