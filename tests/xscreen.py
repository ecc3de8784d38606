"""The window tests' view of an X server, through Xlib and XTest: the windows in
the tree, their properties, the screen's pixels, a real pointer and keyboard.
The Linux window tests and the Windows build's run under Wine both read the
screen through this module (CTest puts tests/ on PYTHONPATH).

A check that fails raises Failure; run(main) reports it as "FAIL: ..." with exit
code 1, so a caller can also catch it and try again.
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, as far as bytes_per_line."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


class XPropertyEvent(ctypes.Structure):
    """Xlib's XPropertyEvent, padded to the size of an XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("atom", Atom),
                ("time", ctypes.c_ulong), ("state", ctypes.c_int), ("pad", ctypes.c_long * 16)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDisplayString.restype = ctypes.c_char_p
x11.XDisplayString.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(XClientMessageEvent)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(Window)]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long,
                                   ctypes.c_int, Atom, ctypes.POINTER(Atom),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_void_p)]
x11.XGetAtomName.restype = ctypes.c_void_p
x11.XGetAtomName.argtypes = [ctypes.c_void_p, Atom]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
x11.XCheckWindowEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_long,
                                  ctypes.POINTER(XPropertyEvent)]
x11.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
x11.XSetErrorHandler.restype = ctypes.c_void_p
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
CLIENT_MESSAGE = 33
ANY_PROPERTY_TYPE = 0
SUBSTRUCTURE_NOTIFY_AND_REDIRECT = (1 << 19) | (1 << 20)
PROPERTY_CHANGE_MASK = 1 << 22

# How long a test waits for what it looks for: the window, a window manager, the first
# paint. A loaded machine has taken over 20 s to show the window, so this is far beyond
# that, and only a fault runs into it; CMake's TIMEOUT for these tests leaves room for
# one such wait on top of the others.
PATIENCE = 120

MENU_HEIGHT = 25
BLACK, WHITE, RED, LIME = 0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00
CREAM = 0xFFFBF0


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def run(main):
    """Runs a test's main: a failed check prints FAIL and ends with exit code 1."""
    try:
        main()
    except Failure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)


# Kept here, as Xlib holds only the pointer to it.
_ignore_errors = X_ERROR_HANDLER(lambda *_: 0)


class Screen:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            fail("no X display")
        self.root = x11.XDefaultRootWindow(self.display)

    @staticmethod
    def ignore_errors():
        """Takes X errors as no fault: where another program makes and drops windows,
        one may vanish between listing and asking about it, and Xlib's default
        handler would end the test for that."""
        x11.XSetErrorHandler(_ignore_errors)

    def top_windows(self):
        return self.children(self.root)

    def children(self, window):
        return self.query_tree(window)[1]

    def parent(self, window):
        return self.query_tree(window)[0]

    def query_tree(self, window):
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        x11.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        found = [children[i] for i in range(count.value)]
        if children:
            x11.XFree(children)
        return parent.value, found

    def name(self, window):
        """The window's title, or None."""
        name = ctypes.c_char_p()
        if not x11.XFetchName(self.display, window, ctypes.byref(name)) or not name.value:
            return None
        text = name.value.decode(errors="replace")
        x11.XFree(name)
        return text

    def viewable(self, window):
        return self.attributes(window).map_state == IS_VIEWABLE

    def find_client(self, title):
        """The viewable window of that title anywhere in the tree: below a window
        manager's frame, the program's own window."""
        pending = self.top_windows()
        while pending:
            window = pending.pop()
            if self.name(window) == title and self.viewable(window):
                return window
            pending += self.children(window)
        return None

    def find_viewable(self, title):
        """The viewable top window of that title (no window manager's frame around it)."""
        for window in self.top_windows():
            if self.name(window) == title and self.viewable(window):
                return window
        return None

    def frame(self, window):
        """The window manager's frame around a client: its ancestor just below the root."""
        while True:
            parent = self.parent(window)
            if parent in (0, self.root):
                return window
            window = parent

    def root_geometry(self, window):
        """x, y, width, height of a window, in screen coordinates."""
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        x11.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x),
                                  ctypes.byref(y), ctypes.byref(child))
        attributes = self.attributes(window)
        return x.value, y.value, attributes.width, attributes.height

    def attributes(self, window):
        attributes = XWindowAttributes()
        x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
        return attributes

    def atom(self, name):
        return x11.XInternAtom(self.display, name.encode(), False)

    def property_values(self, window, name):
        """The 32-bit items of a window's property (atoms, windows, cardinals)."""
        kind, size, count, left = Atom(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if x11.XGetWindowProperty(self.display, window, self.atom(name), 0, 64, False,
                                  ANY_PROPERTY_TYPE, ctypes.byref(kind), ctypes.byref(size),
                                  ctypes.byref(count), ctypes.byref(left),
                                  ctypes.byref(data)) != 0 or not data:
            return []
        items = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))  # Xlib hands them out as longs
        values = [items[i] for i in range(count.value)] if size.value == 32 else []
        x11.XFree(data)
        return values

    def property_atoms(self, window, name):
        """The names of the atoms in a window's property, e.g. _NET_WM_STATE."""
        names = []
        for value in self.property_values(window, name):
            text = x11.XGetAtomName(self.display, value)
            names.append(ctypes.string_at(text).decode())
            x11.XFree(text)
        return names

    def watch_properties(self, window):
        """From now on, changed_properties tells which of the window's properties changed."""
        x11.XSelectInput(self.display, window, PROPERTY_CHANGE_MASK)

    def changed_properties(self, window):
        """The atoms of the watched window's properties changed since the last call. The
        X server queues each change, so a state that lasts only a moment is not missed."""
        event = XPropertyEvent()
        changed = set()
        while x11.XCheckWindowEvent(self.display, window, PROPERTY_CHANGE_MASK,
                                    ctypes.byref(event)):
            changed.add(event.atom)
        return changed

    def tell_window_manager(self, window, message, *data):
        """A client message to the root window, as pagers and panels send them."""
        self.send_message(self.root, window, message, SUBSTRUCTURE_NOTIFY_AND_REDIRECT, *data)

    def request_close(self, window):
        """The close request that a window manager's close box sends."""
        self.send_message(window, window, "WM_PROTOCOLS", 0, self.atom("WM_DELETE_WINDOW"))

    def send_message(self, destination, window, message, mask, *data):
        event = XClientMessageEvent()
        event.type = CLIENT_MESSAGE
        event.window = window
        event.message_type = self.atom(message)
        event.format = 32
        for i, value in enumerate(data):
            event.data[i] = value
        x11.XSendEvent(self.display, destination, False, mask, ctypes.byref(event))
        x11.XFlush(self.display)

    def grab(self, x, y, width, height):
        """The screen's pixels in a rectangle, as an Image."""
        image = x11.XGetImage(self.display, self.root, x, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            fail("cannot read the screen at %d, %d, %d x %d" % (x, y, width, height))
        try:
            stride = image.contents.bytes_per_line
            data = ctypes.string_at(image.contents.data, stride * height)
        finally:
            x11.XDestroyImage(image)
        return Image(x, y, stride, data)

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1).pixel(x, y)

    def click(self, x, y):
        xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        xtst.XTestFakeButtonEvent(self.display, 1, True, 0)
        xtst.XTestFakeButtonEvent(self.display, 1, False, 0)
        x11.XFlush(self.display)

    def key(self, name):
        code = x11.XKeysymToKeycode(self.display, x11.XStringToKeysym(name.encode()))
        xtst.XTestFakeKeyEvent(self.display, code, True, 0)
        xtst.XTestFakeKeyEvent(self.display, code, False, 0)
        x11.XFlush(self.display)


class Image:
    """A grab of the screen, read in screen coordinates."""

    def __init__(self, x, y, bytes_per_line, data):
        self.x, self.y, self.bytes_per_line, self.data = x, y, bytes_per_line, data

    def pixel(self, x, y):
        offset = (y - self.y) * self.bytes_per_line + 4 * (x - self.x)
        return int.from_bytes(self.data[offset:offset + 3], "little")


def wait_for(predicate, what, seconds=PATIENCE, process=None):
    """predicate's first true value. Fails at once should `process` (the program, the
    window manager) end meanwhile: then the wait would only run out and hide why."""
    deadline = time.monotonic() + seconds
    while True:
        if process is not None and process.poll() is not None:
            fail("%s ended with exit code %d while waiting for %s"
                 % (os.path.basename(process.args[0]), process.returncode, what))
        value = predicate()
        if value:
            return value
        # Asked once more past the deadline: a loaded machine may have slept through it.
        if time.monotonic() > deadline:
            fail("timed out after %d s waiting for %s" % (seconds, what))
        time.sleep(0.05)


def wait_until_passes(check, what, seconds=PATIENCE, process=None):
    """check's value once it passes. For what the screen shows: it fails until the
    window manager and the program have caught up (placed the window, painted it),
    which no fixed pause can promise; a timeout reports the last failure."""
    last = []

    def passed():
        try:
            return (check(),)
        except Failure as failure:
            last[:] = [failure]
            return None
    try:
        return wait_for(passed, what, seconds, process)[0]
    except Failure as failure:
        if last:
            fail("%s; the last check: %s" % (failure, last[0]))
        raise


# What the caller's shell may hold that would take the program off the test's X
# server (offscreen, Wayland) or change how it draws (scale, theme, style).
FOREIGN_ENVIRONMENT = (
    "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "WAYLAND_DISPLAY",
    "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI", "QT_WAYLAND_SHELL_INTEGRATION")


def clean_environment():
    return {name: value for name, value in os.environ.items() if name not in FOREIGN_ENVIRONMENT}


def start_program(binary, screen, **settings):
    """Starts the program on the test's own X server, whatever the caller's environment
    says; `settings` are the only Qt settings it gets (QT_SCALE_FACTOR="1.5")."""
    environment = clean_environment()
    environment["DISPLAY"] = x11.XDisplayString(screen.display).decode()
    environment.update(settings)
    return subprocess.Popen([binary], env=environment)


def exit_code(program, seconds=PATIENCE):
    """The program's exit code once it has ended after its window was closed."""
    try:
        return program.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        fail("the program did not end within %d s after the window was closed" % seconds)


def check_board(screen, left, top):
    """The 5 x 5 board of the first puzzle in the unscaled window whose client area
    stands at left, top: black and white squares, none selected, and nothing drawn
    where the sixth row and column would be."""
    image = screen.grab(left, top + MENU_HEIGHT + 200, 360, 360)
    fills = []
    for r in range(6):
        for c in range(6):
            fill = image.pixel(left + 8 + 60 * c + 4, top + MENU_HEIGHT + 200 + 60 * r + 4)
            if r < 5 and c < 5:
                if fill not in (BLACK, WHITE):
                    fail("field %d%d shows %06x" % (r, c, fill))
                fills.append(fill)
            elif fill in (BLACK, WHITE):
                fail("unused field %d%d is drawn" % (r, c))
    blacks = fills.count(BLACK)
    if blacks not in (5, 10):  # 5 x 5 at Level 2 has 3 or 4 white fields per row
        fail("%d black fields on the first board" % blacks)
