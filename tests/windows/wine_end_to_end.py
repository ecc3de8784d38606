#!/usr/bin/env python3
"""Plays the packaged Windows program as a player starts it: tallimo.exe from the
unpacked zip under wine64, in a Wine prefix of its own, on the X server in
DISPLAY (no window manager). Only the zip's DLLs and Wine's own are there.

wine_end_to_end.py ZIP PREFIX LOGPIXELS

It checks, reading the screen: the whole frame, borders included, is on the
screen, at 314, 8 where it fits there and else moved left and up just enough;
the client area is 1040 x 567 below a 25 px menu bar, all scaled by
LOGPIXELS / 96; the first 5 x 5 puzzle is on the board, every black field
showing its sum; every text fits its control (the rules and help memos, the
buttons, the title, the menu bar); both memos show their frame on every side.
Then a close request ends the program with exit code 0.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

from xscreen import BLACK, CREAM, MENU_HEIGHT, WHITE, Failure, Screen, fail, run

HERE = pathlib.Path(__file__).resolve().parent
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
CLIENT_WIDTH, CLIENT_HEIGHT = 1040, 567
INK_CONTRAST = 80  # a text pixel differs this much in brightness from its background


def brightness(rgb):
    return (299 * (rgb >> 16) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF)) // 1000


class Window:
    """The program's window: its client area's origin and the scale of its pixels."""

    def __init__(self, picture, client_left, client_top, scale):
        self.picture, self.left, self.top, self.scale = picture, client_left, client_top, scale

    def point(self, x, y):
        """Screen point of a design position (client pixels, menu bar included)."""
        return self.left + round(x * self.scale), self.top + round(y * self.scale)

    def at(self, x, y):
        return self.picture.pixel(*self.point(x, y))

    def ink(self, x, y, width, height):
        """The bounding box, in screen pixels, of what differs from the design
        rectangle's most common colour; the rectangle on the screen; the rows
        that hold ink."""
        left, top = self.point(x, y)
        right, bottom = self.point(x + width, y + height)
        return self.ink_on_screen(left, top, right, bottom)

    def ink_on_screen(self, left, top, right, bottom):
        counts = {}
        for py in range(top, bottom):
            for px in range(left, right, 3):
                colour = self.picture.pixel(px, py)
                counts[colour] = counts.get(colour, 0) + 1
        background = brightness(max(counts, key=counts.get))
        rows, columns = [], []
        for py in range(top, bottom):
            row = [px for px in range(left, right)
                   if abs(brightness(self.picture.pixel(px, py)) - background) > INK_CONTRAST]
            if row:
                rows.append(py)
                columns += (row[0], row[-1])
        box = (left, top, right, bottom)
        if not rows:
            return None, box, []
        return (min(columns), rows[0], max(columns) + 1, rows[-1] + 1), box, rows


def check_fits(window, name, x, y, width, height, margin=2):
    """The control's text is drawn and keeps clear of the control's edges."""
    ink, box, _ = window.ink(x, y, width, height)
    if ink is None:
        fail("%s shows no text" % name)
    if (ink[0] - box[0] < margin or box[2] - ink[2] < margin or ink[1] - box[1] < margin
            or box[3] - ink[3] < margin):
        fail("%s: its text %s runs to the edge of %s, so it is cut off" % (name, ink, box))


def check_memo(window, name, x, y, width, height, lines):
    """Every paragraph of the memo is shown whole. The paragraphs are told apart
    by the empty line between them (at large sizes one line's descenders touch
    the next line's capitals, so lines are counted from their pitch, which is
    half the distance from the first paragraph to the second). LINES gives each
    paragraph's count of lines, None for any; the last line keeps clear of the
    memo's bottom and ends short of its right edge, as a paragraph's last line
    does, so no further line hides below."""
    inset = 3  # the frame
    _, box, rows = window.ink(x + inset, y + inset, width - 2 * inset, height - 2 * inset)
    if not rows:
        fail("%s shows no text" % name)
    bands = []
    for row in rows:
        if bands and row == bands[-1][1]:
            bands[-1][1] = row + 1
        else:
            bands.append([row, row + 1])
    line_height = bands[0][1] - bands[0][0]  # the first paragraph is one line
    # An empty line leaves a wider gap than the leading between two lines does.
    gaps = [b[0] - a[1] for a, b in zip(bands, bands[1:])]
    if gaps and max(gaps) - min(gaps) > line_height / 2:
        paragraph_gap = (max(gaps) + min(gaps)) / 2
    else:
        paragraph_gap = line_height / 2
    paragraphs = [list(bands[0])]
    for top, bottom in bands[1:]:
        if top - paragraphs[-1][1] > paragraph_gap:
            paragraphs.append([top, bottom])
        else:
            paragraphs[-1][1] = bottom
    if len(paragraphs) != len(lines):
        fail("%s shows %d paragraphs, not %d" % (name, len(paragraphs), len(lines)))
    pitch = (paragraphs[1][0] - paragraphs[0][0]) / 2
    for number, ((top, bottom), expected) in enumerate(zip(paragraphs, lines), 1):
        count = 1 + round((bottom - top - line_height) / pitch)
        if expected is not None and count != expected:
            fail("%s: paragraph %d shows %d lines, not %d: a line wraps or is cut off"
                 % (name, number, count, expected))
    # The last line's lower half, below the descenders of the line above it.
    last_top, last_bottom = paragraphs[-1][1] - line_height // 2, paragraphs[-1][1]
    if box[3] - last_bottom < 2:
        fail("%s: its last line runs into the memo's bottom edge" % name)
    ink, _, _ = window.ink_on_screen(box[0], last_top, box[2], last_bottom)
    if ink is None or box[2] - ink[2] < (box[2] - box[0]) // 8:
        fail("%s: its last line fills the width, so the paragraph goes on below" % name)


def check_board(window):
    """The first puzzle, 5 x 5 at Level 2: black and white squares at their
    places, each in a closed black outline, every
    black one showing its sum in white, row and column 5 empty."""
    blacks = 0
    for r in range(6):
        for c in range(6):
            left, top = 8 + 60 * c, MENU_HEIGHT + 200 + 60 * r
            fill = window.at(left + 6, top + 6)
            if r == 5 or c == 5:
                if fill in (BLACK, WHITE):
                    fail("unused field %d%d is drawn" % (r, c))
                continue
            if fill not in (BLACK, WHITE):
                fail("field %d%d shows %06x" % (r, c, fill))
            for x, y in ((left, top + 30), (left + 30, top), (left + 59, top + 30),
                         (left + 30, top + 59)):
                if window.at(x, y) != BLACK:
                    fail("field %d%d has no black outline at %d, %d"
                         % (r, c, *window.point(x, y)))
            if fill == BLACK:
                blacks += 1
                check_fits(window, "the sum in field %d%d" % (r, c), left + 1, top + 1, 58, 58)
    if blacks not in (5, 10):  # 5 x 5 at Level 2 has 3 or 4 white fields per row
        fail("%d black fields on the first board" % blacks)


def find_client(screen, frame, scale):
    """The client area's origin: the frame is as wide on the left as on the right
    and bottom, and the client area is the design's size, scaled."""
    attributes = screen.attributes(frame)
    width, height = round(CLIENT_WIDTH * scale), round((CLIENT_HEIGHT + MENU_HEIGHT) * scale)
    border = (attributes.width - width) // 2
    caption = attributes.height - height - 2 * border
    if attributes.width - width != 2 * border or not 0 < border <= 8 * scale:
        fail("window %d wide: no client area %d wide in a frame" % (attributes.width, width))
    if not 10 * scale <= caption <= 40 * scale:
        fail("window %d high: no client area %d high below a title bar"
             % (attributes.height, height))
    return attributes, border, caption


def check_window(screen, frame, dpi):
    scale = dpi / 96
    attributes, border, caption = find_client(screen, frame, scale)
    left, top = attributes.x + border, attributes.y + border + caption
    check_placed(screen, attributes, scale, "border %d, title bar %d" % (border, caption))
    picture = screen.grab(attributes.x, attributes.y, attributes.width, attributes.height)
    window = Window(picture, left, top, scale)

    # The menu bar is 25 px high: the rules memo's frame, 51 px below it, and no sooner.
    memo_top = MENU_HEIGHT + 51
    if window.at(300, memo_top + 6) != CREAM or window.at(300, memo_top - 2) == CREAM:
        fail("the rules memo is not at 8, 51 below a 25 px menu bar")
    check_board(window)
    # The client area reaches its designed size: its last row and column, below
    # and right of Show, are the window's background, as between board and help.
    background = window.at(384, MENU_HEIGHT + 300)
    for x, y in ((1039, MENU_HEIGHT + 566), (1036, MENU_HEIGHT + 566), (1039, MENU_HEIGHT + 400)):
        if window.at(x, y) != background:
            fail("the client area does not reach %d, %d" % (x, y))
    check_fits(window, "the menu bar", 2, 2, 200, MENU_HEIGHT - 4, margin=1)
    check_fits(window, "the title", 317, MENU_HEIGHT + 6, 406, 30, margin=1)
    for name, x, y, width, height in (
            ("Show", 939, 529, 94, 31), ("Done", 820, 529, 94, 31),
            ("1", 400, 395, 31, 31), ("2", 460, 395, 31, 31), ("3", 520, 395, 31, 31),
            ("4", 580, 395, 31, 31), ("Clear", 939, 395, 94, 31),
            ("Clear all", 939, 480, 94, 31)):
        # Inside the button's frame and the focus frame that Done has.
        check_fits(window, '"%s"' % name, x + 4, MENU_HEIGHT + y + 4, width - 8, height - 8)
    # No rule wraps; the help's paragraphs wrap as the typeface makes them.
    check_memo(window, "the rules", 8, MENU_HEIGHT + 51, 1025, 130, [1, 3])
    check_memo(window, "the help", 400, MENU_HEIGHT + 200, 633, 176, [1, None, None])
    check_memo_frame(window, "edRules", 8, 51, 1025, 130)
    check_memo_frame(window, "edHelp", 400, 200, 633, 176)
    return window


def check_memo_frame(window, name, x, y, width, height):
    """The memo's frame on all four sides, as at 100 %: crossed on the way in from
    the window's background to the cream inside, every 25 px along each side, as a
    line darker than both (a fractional scale used to leave only its corners)."""
    y += MENU_HEIGHT
    background = window.at(x - 4, y - 4)
    ink = min(brightness(background), brightness(CREAM)) - 24
    across, down = range(x + 10, x + width - 10, 25), range(y + 10, y + height - 10, 25)
    crossings = [("top", (px, y - 2), (px, y + 3)) for px in across]
    crossings += [("bottom", (px, y + height + 1), (px, y + height - 4)) for px in across]
    crossings += [("left", (x - 2, py), (x + 3, py)) for py in down]
    crossings += [("right", (x + width + 1, py), (x + width - 4, py)) for py in down]
    for side, outside, inside in crossings:
        (x0, y0), (x1, y1) = window.point(*outside), window.point(*inside)
        if window.picture.pixel(x0, y0) != background or window.picture.pixel(x1, y1) != CREAM:
            fail("%s: not the background outside its %s side and cream inside at %d, %d"
                 % (name, side, x0, y0))
        step = 1 if (x1, y1) > (x0, y0) else -1
        line = ([window.picture.pixel(x0, py) for py in range(y0, y1, step)] if x0 == x1 else
                [window.picture.pixel(px, y0) for px in range(x0, x1, step)])
        if not any(brightness(colour) < ink for colour in line):
            fail("%s: no frame on its %s side at %d, %d" % (name, side, x0, y0))


def check_placed(screen, attributes, scale, frame):
    """The whole frame, its borders included, is on the screen (Wine has no panels),
    at its designed place where it fits there, else moved left and up just enough.
    Up to a pixel off it, as the program rounds the frame to unscaled pixels."""
    root = screen.attributes(screen.root)
    right, bottom = attributes.x + attributes.width, attributes.y + attributes.height
    if attributes.x < 0 or attributes.y < 0 or right > root.width or bottom > root.height:
        fail("the window, %d x %d at %d, %d (%s), is not all on the %d x %d screen"
             % (attributes.width, attributes.height, attributes.x, attributes.y, frame,
                root.width, root.height))
    place = (max(0, min(round(314 * scale), root.width - attributes.width)),
             max(0, min(round(8 * scale), root.height - attributes.height)))
    if abs(attributes.x - place[0]) > 1 or abs(attributes.y - place[1]) > 1:
        fail("window at %d, %d (%d x %d, %s), not at %d, %d"
             % (attributes.x, attributes.y, attributes.width, attributes.height, frame, *place))


def window_pid(screen, window):
    values = screen.property_values(window, "_NET_WM_PID")
    return values[0] if values else None


def own_window(screen, pid):
    """The program's main window, told from any other program's by Wine's pid on it."""
    for window in screen.top_windows():
        if (screen.name(window) == "Tallimo" and window_pid(screen, window) == pid
                and screen.viewable(window)):
            return window
    return None


def describe_windows(screen):
    return ", ".join("%s (pid %s, %s)" % (screen.name(w), window_pid(screen, w),
                                         "shown" if screen.viewable(w)
                                         else "hidden")
                     for w in screen.top_windows() if screen.name(w))


def check_painted(screen, pid, dpi):
    """check_window once the window has painted: a busy machine may take seconds
    for the first paint, and Wine may make the X window anew while it shows it,
    so a failing check is tried again, on the window found anew, until a deadline."""
    deadline = time.monotonic() + 30
    while True:
        try:
            frame = own_window(screen, pid)
            if not frame:
                fail("the window has gone")
            return check_window(screen, frame, dpi)
        except Failure:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.5)


def main():
    archive, prefix, dpi = sys.argv[1], sys.argv[2], int(sys.argv[3])
    subprocess.run([str(HERE / "wine-prefix"), prefix, str(dpi)], check=True)
    screen = Screen()
    # Wine makes and drops helper windows while the program starts.
    screen.ignore_errors()
    with tempfile.TemporaryDirectory() as scratch:
        with zipfile.ZipFile(archive) as package:
            package.extractall(scratch)
        exe = next(pathlib.Path(scratch).glob("*/tallimo.exe"))
        # Wine hands WAYLAND_DISPLAY on, as a Wayland session would: the Windows build
        # has no Wayland plugin and must not be steered to one.
        environment = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                           WAYLAND_DISPLAY="wayland-tallimo-test")
        environment.pop("WINEPATH", None)
        program = subprocess.Popen([WINE, str(exe)], env=environment, cwd=scratch)
        try:
            deadline = time.monotonic() + 60
            while not own_window(screen, program.pid):
                if program.poll() is not None:
                    raise Failure("the program ended with %d before it showed its window"
                                  % program.returncode)
                if time.monotonic() > deadline:
                    raise Failure("no window of pid %d; there are: %s"
                                  % (program.pid, describe_windows(screen)))
                time.sleep(0.1)
            try:
                check_painted(screen, program.pid, dpi)
            except Failure:
                if shutil.which("import"):
                    shot = prefix + "-failed.png"
                    subprocess.run(["import", "-window", "root", shot], check=False)
                    print("the screen is in " + shot)
                raise
            screen.request_close(own_window(screen, program.pid))
            code = program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after the close request")
        finally:
            if program.poll() is None:
                # Ends the program's every process and window, so none stays for the next test.
                subprocess.run([WINESERVER, "--kill"], env=environment, check=False)
                program.wait()
        subprocess.run([WINESERVER, "--wait"], env=environment, check=False)
    if code != 0:
        raise Failure("exit code %d" % code)
    print("PASS: at %d dpi the window stands and fits, and a close request ended it with 0" % dpi)


if __name__ == "__main__":
    run(main)
