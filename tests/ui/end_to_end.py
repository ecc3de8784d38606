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
import time

from xscreen import Screen, check_board, exit_code, fail, run, start_program, wait_for


def main():
    binary, mode = sys.argv[1], sys.argv[2]
    screen = Screen()
    program = start_program(binary, screen)
    try:
        window = wait_for(lambda: program.poll() is None and screen.find_viewable("Tallimo"), 20,
                          "the window")
        attributes = screen.attributes(window)
        if (attributes.x, attributes.y, attributes.width, attributes.height) != (314, 8, 1040, 592):
            fail("window at %d, %d size %d x %d" % (attributes.x, attributes.y, attributes.width,
                                                    attributes.height))
        time.sleep(0.5)  # let the first paint land
        check_board(screen, attributes.x, attributes.y)

        if mode == "exit":
            screen.click(attributes.x + 25, attributes.y + 12)  # the Puzzle menu's title
            time.sleep(0.5)
            for key in ("Down", "Down", "Return"):  # New, Exit
                screen.key(key)
                time.sleep(0.1)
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
