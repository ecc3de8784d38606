"""Headless Chromium over the site, for the web edition's tests and benchmark.

Chromium and its driver are Debian's (chromium, chromium-driver), driven through
Debian's python3-selenium. The site is served by scripts/serve-web's server in a
thread of this process, isolated or not.
"""

import base64
import contextlib
import os
import pathlib
import runpy
import shutil
import struct
import tempfile
import threading
import time
import types
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = pathlib.Path(__file__).resolve().parents[2]


def _load_serve_web():
    """The server script's functions: it has no .py name to be imported by."""
    return types.SimpleNamespace(**runpy.run_path(str(ROOT / "scripts" / "serve-web")))


serve_web = _load_serve_web()


class Site:
    """The site served on a free port of 127.0.0.1 until stop()."""

    def __init__(self, folder, isolated=True):
        self.folder = folder
        self.isolated = isolated
        self.server = serve_web.make_server(folder, 0, isolated)
        self.port = self.server.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def find_chromium():
    for name in (os.environ.get("TALLIMO_CHROMIUM"), "chromium", "chromium-browser"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise SystemExit("no chromium on PATH (or in TALLIMO_CHROMIUM)")


def find_driver():
    for name in (os.environ.get("TALLIMO_CHROMEDRIVER"), "chromedriver"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise SystemExit("no chromedriver on PATH (or in TALLIMO_CHROMEDRIVER)")


@contextlib.contextmanager
def chromium(width=1280, height=800, scale=1):
    """A new headless Chromium with an empty profile and a window of width x height
    CSS pixels at devicePixelRatio `scale`."""
    profile = tempfile.mkdtemp(prefix="tallimo-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = find_chromium()
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}", f"--force-device-scale-factor={scale}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(find_driver()), options=options)
    try:
        set_viewport(driver, width, height, scale)
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def set_viewport(driver, width, height, scale=1, mobile=False):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})


def wait_for(driver, script, timeout=30, interval=0.02):
    """Runs `script` (a JavaScript expression) until it gives a true value."""
    deadline = time.monotonic() + timeout
    while True:
        value = driver.execute_script(f"return ({script});")
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {script}")
        time.sleep(interval)


def open_game(driver, url, seed=None):
    """Opens the page in test mode and waits until its first board is drawn."""
    query = "?test" + (f"&seed={seed}" if seed is not None else "")
    driver.get(url + query)
    wait_for(driver, "window.tallimoTest && window.tallimoTest.ready === true")


def settle(driver, timeout=60):
    """Waits until the page has no request at its worker and is not busy."""
    wait_for(driver, "tallimoTest.pending() === 0 && !tallimoTest.busy()", timeout)


def state(driver):
    return driver.execute_script("return tallimoTest.state;")


def screenshot(driver, left, top, width, height):
    """The device pixels of a rectangle of CSS pixels of the page:
    (width, height, rows of (r, g, b) tuples)."""
    clip = {"x": left, "y": top, "width": width, "height": height, "scale": 1}
    data = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": clip})["data"]
    return decode_png(base64.b64decode(data))


def decode_png(data):
    """A non-interlaced 8-bit RGB or RGBA PNG, as Chromium writes them."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows
