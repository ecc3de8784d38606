#!/usr/bin/env python3
"""Reads the real window's pixels at a scale factor: every field of the first board
shows one closed black outline that its fill meets cleanly, and both memos show
their borders all round.

Run under xvfb-run (no window manager) on a screen that holds the scaled window:
  scaled_board.py BINARY FACTOR      FACTOR as QT_SCALE_FACTOR takes it: 1, 1.25, 1.5 ...

The fields are read along scan lines that miss the captions: across the board each
line must be black and white only, one white run inside each white field, framed by
black, with one unbroken black band between two fields and no gap or second line.
"""
import math
import sys

from xscreen import (BLACK, CREAM, MENU_HEIGHT, WHITE, Screen, fail, run, start_program,
                     wait_for, wait_until_passes)

BOARD_TOP = 200
FIELD = 60
# Offsets into a field, in unscaled pixels, that no caption's text reaches.
CLEAR_OF_TEXT_ACROSS = [*range(2, 14), *range(47, 59)]
CLEAR_OF_TEXT_DOWN = [*range(2, 10), *range(46, 59)]


class Board:
    def __init__(self, image, origin, scale):
        self.image, self.origin, self.scale = image, origin, scale

    def device(self, x, y):
        """The screen pixel where the client area's unscaled point x, y lands."""
        return (int(self.origin[0] + x * self.scale),
                int(self.origin[1] + (MENU_HEIGHT + y) * self.scale))

    def pixel(self, x, y):
        return self.image.pixel(*self.device(x, y))


def runs(colours):
    """[colour, length] runs; any colour but black and white counts as background."""
    found = []
    for colour in colours:
        kind = "B" if colour == BLACK else "W" if colour == WHITE else "-"
        if found and found[-1][0] == kind:
            found[-1][1] += 1
        else:
            found.append([kind, 1])
    return found


def check_scan(what, colours, fills, scale):
    """One line across the board, fills in the order the line crosses the fields."""
    found = runs(colours)
    if found and found[0][0] == "-":
        found = found[1:]
    if found and found[-1][0] == "-":
        found = found[:-1]
    # The expected runs, each black one marked when it lies between two neighbours.
    expected, between_neighbours, previous = ["B"], [False], None
    for index, fill in enumerate(fills):
        if fill == WHITE:
            if previous == index - 1:
                between_neighbours[-1] = True
            expected += ["W", "B"]
            between_neighbours += [False, False]
            previous = index
    kinds = [kind for kind, _ in found]
    if kinds != expected:
        fail("%s reads %s for fields %s" % (what, "".join(kinds),
                                            "".join("W" if f == WHITE else "B" for f in fills)))
    line = max(1, round(scale))
    for (kind, length), neighbours in zip(found, between_neighbours):
        if kind == "W" and length < FIELD * scale - 2 * line - 2:
            fail("%s: a white field %d pixels long" % (what, length))
        if neighbours and not 2 <= length <= 2 * line + 1:
            fail("%s: %d black pixels between two white fields" % (what, length))


def check_fields(board, size):
    fills = [[board.pixel(8 + FIELD * c + 4, BOARD_TOP + FIELD * r + 4) for c in range(size)]
             for r in range(size)]
    for row in fills:
        for fill in row:
            if fill not in (BLACK, WHITE):
                fail("a field's fill is %06x" % fill)
    top = board.device(0, BOARD_TOP - 3)[1]
    bottom = board.device(0, BOARD_TOP + FIELD * size + 3)[1]
    left = board.device(5, 0)[0]
    right = board.device(8 + FIELD * size + 3, 0)[0]
    for c in range(size):
        for offset in CLEAR_OF_TEXT_ACROSS:
            x = board.device(8 + FIELD * c + offset, 0)[0]
            colours = [board.image.pixel(x, y) for y in range(top, bottom)]
            check_scan("column %d at +%d" % (c, offset), colours, [row[c] for row in fills],
                       board.scale)
    for r in range(size):
        for offset in CLEAR_OF_TEXT_DOWN:
            y = board.device(0, BOARD_TOP + FIELD * r + offset)[1]
            colours = [board.image.pixel(x, y) for x in range(left, right)]
            check_scan("row %d at +%d" % (r, offset), colours, fills[r], board.scale)


def check_memo(board, name, left, top, width, height):
    """A border darker than both the window's background and the cream inside, on
    every side: the line that fractional scaling used to drop."""
    background = board.pixel(left - 4, top - 4)

    def border_between(outside, inside):
        colours = [board.image.pixel(*point) for point in (outside, inside)]
        if colours[0] != background or colours[1] != CREAM:
            fail("%s: %06x outside and %06x inside, not the background and cream" % (
                name, colours[0], colours[1]))
        step = (int(math.copysign(1, inside[0] - outside[0])) if inside[0] != outside[0] else 0,
                int(math.copysign(1, inside[1] - outside[1])) if inside[1] != outside[1] else 0)
        x, y = outside
        while (x, y) != inside:
            colour = board.image.pixel(x, y)
            if colour != background and colour != CREAM and max(
                    (colour >> 16) & 255, (colour >> 8) & 255, colour & 255) < 0xE0:
                return True
            x, y = x + step[0], y + step[1]
        return False

    for x in range(left + 10, left + width - 10, 25):
        for outside, inside, side in ((top - 2, top + 3, "top"),
                                      (top + height + 1, top + height - 4, "bottom")):
            if not border_between(board.device(x, outside), board.device(x, inside)):
                fail("%s: no %s border at %d" % (name, side, x))
    for y in range(top + 10, top + height - 10, 25):
        for outside, inside, side in ((left - 2, left + 3, "left"),
                                      (left + width + 1, left + width - 4, "right")):
            if not border_between(board.device(outside, y), board.device(inside, y)):
                fail("%s: no %s border at %d" % (name, side, y))


def main():
    binary, factor = sys.argv[1], sys.argv[2]
    scale = float(factor)
    screen = Screen()
    program = start_program(binary, screen, QT_SCALE_FACTOR=factor)
    try:
        window = wait_for(lambda: screen.find_viewable("Tallimo"), "the window", process=program)
        attributes = screen.attributes(window)
        expected = (math.ceil(1040 * scale - 0.5), math.ceil(592 * scale - 0.5))
        if abs(attributes.width - expected[0]) > 1 or abs(attributes.height - expected[1]) > 1:
            fail("window %d x %d at factor %s" % (attributes.width, attributes.height, factor))

        def check_window():
            image = screen.grab(attributes.x, attributes.y, attributes.width, attributes.height)
            board = Board(image, (attributes.x, attributes.y), scale)
            check_fields(board, 5)  # the first puzzle is 5 x 5
            check_memo(board, "edRules", 8, 51, 1025, 130)
            check_memo(board, "edHelp", 400, 200, 633, 176)
        wait_until_passes(check_window, "the window to be painted", process=program)
    finally:
        program.kill()
        program.wait()
    print("PASS: outlines and borders whole at factor %s" % factor)


if __name__ == "__main__":
    run(main)
