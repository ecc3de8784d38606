#!/usr/bin/env python3
"""Plays the real program on two monitors side by side, the right one primary and
set 120 px lower: the window stands at 314, 8 from the primary monitor's top-left
corner, as the designed place counts on Windows, not at 314, 8 of the whole X screen.

Run under xvfb-run on a 3840 x 1200 screen, with -noreset (a server that resets
when its last client leaves would drop the monitors): two_monitors.py BINARY
"""
import subprocess
import sys

from xscreen import Screen, fail, run, start_program, wait_for

# Name, left, top, RandR output: the first takes over the server's one output, so
# the monitor that RandR makes for the whole screen goes.
MONITORS = (("left", 0, 0, "screen"), ("right", 1920, 120, "none"))
PRIMARY = "right"


def set_monitors():
    for name, left, top, output in MONITORS:
        primary = "*" if name == PRIMARY else ""
        subprocess.run(["xrandr", "--setmonitor", primary + name,
                        "1920/508x1080/286+%d+%d" % (left, top), output], check=True)
    listed = subprocess.run(["xrandr", "--listmonitors"], capture_output=True, text=True,
                            check=True).stdout.split()
    if listed[:2] != ["Monitors:", "2"] or "*" + PRIMARY not in listed:
        fail("the X server shows other monitors: %s" % " ".join(listed))


def main():
    binary = sys.argv[1]
    screen = Screen()
    set_monitors()
    program = start_program(binary, screen)
    try:
        window = wait_for(lambda: screen.find_viewable("Tallimo"), "the window", process=program)
        attributes = screen.attributes(window)
        place = (attributes.x, attributes.y, attributes.width, attributes.height)
    finally:
        program.kill()
        program.wait()
    if place != (1920 + 314, 120 + 8, 1040, 592):
        fail("window at %d, %d size %d x %d" % place)
    print("PASS: the window stands at 314, 8 of the primary monitor")


if __name__ == "__main__":
    run(main)
