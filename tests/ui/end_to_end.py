#!/usr/bin/env python3
"""Plays the real program in an X server: it starts, shows its window with the
board at its place and size, and ends with exit code 0 when the window is closed.

Run under xvfb-run (no window manager): end_to_end.py BINARY exit|close
  exit   closes through Puzzle > Exit, picked with a real pointer click and keys
  close  sends the close request that a window manager's close box sends

The program runs on this script's X server whatever the caller's environment says
(start_program).
"""
import sys

from xscreen import (Screen, check_board, exit_code, fail, run, start_program, wait_for,
                     wait_until_passes)


def main():
    binary, mode = sys.argv[1], sys.argv[2]
    screen = Screen()
    program = start_program(binary, screen)
    try:
        window = wait_for(lambda: screen.find_viewable("Tallimo"), "the window", process=program)
        attributes = screen.attributes(window)
        if (attributes.x, attributes.y, attributes.width, attributes.height) != (314, 8, 1040, 592):
            fail("window at %d, %d size %d x %d" % (attributes.x, attributes.y, attributes.width,
                                                    attributes.height))
        wait_until_passes(lambda: check_board(screen, attributes.x, attributes.y),
                          "the board to be painted", process=program)

        if mode == "exit":
            shown = [w for w in screen.top_windows() if screen.viewable(w)]
            screen.click(attributes.x + 25, attributes.y + 12)  # the Puzzle menu's title
            # The keys go to the menu once it is open: its popup is a window of its own,
            # which the program shows only after it has taken the click.
            wait_for(lambda: any(screen.viewable(w) for w in screen.top_windows()
                                 if w not in shown), "the Puzzle menu to open", process=program)
            for key in ("Down", "Down", "Return"):  # New, Exit
                screen.key(key)
        else:
            screen.request_close(window)
        code = exit_code(program)
    finally:
        if program.poll() is None:
            program.kill()
    if code != 0:
        fail("exit code %d" % code)
    print("PASS: %s ended the program with exit code 0" % mode)


if __name__ == "__main__":
    run(main)
