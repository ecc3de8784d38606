"""The browser engines over the site, for the web edition's tests and benchmark.

Every engine is Debian's and is driven through Debian's python3-selenium:
  chromium  headless Chromium through chromium-driver;
  firefox   headless Firefox ESR over its own remote protocol, Marionette, which
            speaks the WebDriver commands: Debian has no geckodriver, so the small
            command executor below hands Selenium's commands to Firefox directly;
  webkit    WebKitGTK's MiniBrowser through webkit2gtk-driver, in an X server of
            our own (Xvfb), since WebKitGTK has no headless mode.
TALLIMO_WEB_ENGINE chooses the engine of launch(); it is chromium by default. The
site is served by scripts/serve-web's server in a thread of this process, isolated
or not.
"""

import atexit
import base64
import contextlib
import json
import os
import pathlib
import runpy
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import types
import unittest
import zlib

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.webkitgtk.options import Options as WebKitOptions
from selenium.webdriver.webkitgtk.service import Service as WebKitService

ROOT = pathlib.Path(__file__).resolve().parents[2]

# How long a test waits for what the page must come to: far longer than it takes on
# a loaded machine (where a page has taken over 30 s to start), so that only a fault
# runs into it.
PATIENCE = 120


def _load_serve_web():
    """The server script's functions: it has no .py name to be imported by."""
    return types.SimpleNamespace(**runpy.run_path(str(ROOT / "scripts" / "serve-web")))


serve_web = _load_serve_web()


class Site:
    """The site served on a free port of 127.0.0.1 until stop(), with the answers'
    Cache-Control as given."""

    def __init__(self, folder, isolated=True, cache_control="no-cache"):
        self.folder = folder
        self.isolated = isolated
        self.server = serve_web.make_server(folder, 0, isolated, cache_control=cache_control)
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


ENGINES = ("chromium", "firefox", "webkit")

# What an engine lacks that some test needs. Such a test says so and checks the
# fallback, or skips: DevTools (Chromium's own protocol: device emulation, touch
# input, the whole accessibility tree, the install check) exists only in Chromium;
# WebKitGTK's driver answers no element's computed role or name; and WebKitGTK gives
# no SharedArrayBuffer even to a cross-origin isolated page, so there the page runs
# its single-thread build.
LACKS = {
    "chromium": frozenset(),
    "firefox": frozenset({"devtools"}),
    "webkit": frozenset({"devtools", "accessible-names", "shared-memory"}),
}


def engine():
    name = os.environ.get("TALLIMO_WEB_ENGINE", "chromium")
    if name not in ENGINES:
        raise SystemExit(f"TALLIMO_WEB_ENGINE={name}: not one of {', '.join(ENGINES)}")
    return name


def lacks(feature, driver=None):
    """Whether the engine (of `driver`, or TALLIMO_WEB_ENGINE's) lacks `feature`."""
    return feature in LACKS[driver.tallimo_engine if driver else engine()]


def require(feature, driver=None):
    if lacks(feature, driver):
        name = driver.tallimo_engine if driver else engine()
        raise unittest.SkipTest(f"{name} has no {feature}")


def find_program(setting, *names):
    for name in (os.environ.get(setting), *names):
        if name and shutil.which(name):
            return shutil.which(name)
    raise SystemExit(f"no {names[0]} on PATH (or in {setting})")


@contextlib.contextmanager
def launch(width=1280, height=800, scale=1):
    """A new browser of TALLIMO_WEB_ENGINE's engine with an empty profile and a
    viewport of width x height CSS pixels at devicePixelRatio `scale`."""
    starter = {"chromium": chromium, "firefox": firefox, "webkit": webkit}[engine()]
    with starter(width, height, scale) as driver:
        # A script that waits for the page (a promise, an animation frame) may wait as
        # long as any other wait here.
        driver.set_script_timeout(PATIENCE)
        yield driver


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
    driver.tallimo_engine = "chromium"
    try:
        set_viewport(driver, width, height, scale)
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


# Firefox's preferences for a test profile: no first-run pages, no updates and no
# connections of its own to the closed network; the port is chosen by Firefox and
# written into the profile.
FIREFOX_PREFS = {
    "marionette.port": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "app.update.disabledForTesting": True,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.update.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "services.settings.server": "data:,",
    "dom.disable_open_during_load": False,
}


class Marionette:
    """Selenium's command executor over Firefox's Marionette socket: a message is
    `length:[0, id, command, parameters]`, its answer `length:[1, id, error, result]`.
    Marionette's commands are the WebDriver commands under their own names."""

    COMMANDS = {
        "newSession": "WebDriver:NewSession",
        # Quitting ends the session and Firefox.
        "quit": "Marionette:Quit",
        "get": "WebDriver:Navigate",
        "refresh": "WebDriver:Refresh",
        "getTitle": "WebDriver:GetTitle",
        "getCurrentUrl": "WebDriver:GetCurrentURL",
        "w3cExecuteScript": "WebDriver:ExecuteScript",
        "w3cExecuteScriptAsync": "WebDriver:ExecuteAsyncScript",
        "findElement": "WebDriver:FindElement",
        "findElements": "WebDriver:FindElements",
        "actions": "WebDriver:PerformActions",
        "clearActionState": "WebDriver:ReleaseActions",
        "w3cGetCurrentWindowHandle": "WebDriver:GetWindowHandle",
        "w3cGetWindowHandles": "WebDriver:GetWindowHandles",
        "switchToWindow": "WebDriver:SwitchToWindow",
        "newWindow": "WebDriver:NewWindow",
        "close": "WebDriver:CloseWindow",
        "getWindowRect": "WebDriver:GetWindowRect",
        "setWindowRect": "WebDriver:SetWindowRect",
        "screenshot": "WebDriver:TakeScreenshot",
        "setTimeouts": "WebDriver:SetTimeouts",
        "w3cGetActiveElement": "WebDriver:GetActiveElement",
        "getElementAttribute": "WebDriver:GetElementAttribute",
        "getElementProperty": "WebDriver:GetElementProperty",
        "getElementRect": "WebDriver:GetElementRect",
        "getElementText": "WebDriver:GetElementText",
        "isElementEnabled": "WebDriver:IsElementEnabled",
        "clickElement": "WebDriver:ElementClick",
        "getElementAriaRole": "WebDriver:GetComputedRole",
        "getElementAriaLabel": "WebDriver:GetComputedLabel",
        "elementScreenshot": "WebDriver:TakeScreenshot",
    }

    def __init__(self, port):
        # A Firefox that stops answering fails the test instead of holding up the run.
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=2 * PATIENCE)
        self.stream = self.socket.makefile("rb")
        self.last_id = 0
        hello = self.receive()
        assert hello.get("marionetteProtocol") == 3, hello

    def receive(self):
        length = b""
        while (byte := self.stream.read(1)) != b":":
            if not byte:
                raise ConnectionError("Firefox closed its Marionette socket")
            length += byte
        return json.loads(self.stream.read(int(length)))

    def call(self, command, parameters):
        self.last_id += 1
        data = json.dumps([0, self.last_id, command, parameters]).encode()
        self.socket.sendall(b"%d:%s" % (len(data), data))
        kind, answer_id, error, result = self.receive()
        assert (kind, answer_id) == (1, self.last_id), (kind, answer_id)
        return error, result

    def execute(self, command, params):
        if command not in self.COMMANDS:
            raise NotImplementedError(f"no Marionette command for Selenium's {command}")
        params = {key: value for key, value in (params or {}).items() if key != "sessionId"}
        error, result = self.call(self.COMMANDS[command], params)
        if error:
            # As an HTTP driver's failure reaches Selenium: the body as text.
            return {"status": 500, "value": json.dumps({"value": error})}
        # Most answers are {"value": ...} already; the others are the value itself.
        if isinstance(result, dict) and set(result) == {"value"}:
            return result
        return {"value": result}

    def close(self):
        self.stream.close()
        self.socket.close()


@contextlib.contextmanager
def _session(name, command_executor, width, height, scale, options=None):
    """A WebDriver session of engine `name`, quit at the end."""
    driver = webdriver.Remote(command_executor=command_executor, options=options,
                              keep_alive=True)
    try:
        driver.tallimo_engine = name
        set_viewport(driver, width, height, scale)
        yield driver
    finally:
        driver.quit()


def _wait_for_file(path, process, timeout=PATIENCE):
    deadline = time.monotonic() + timeout
    while not path.exists() or not path.read_text().strip():
        if process.poll() is not None:
            raise RuntimeError(f"Firefox ended at start with code {process.returncode}")
        if time.monotonic() > deadline:
            raise RuntimeError(f"Firefox wrote no {path.name} in {timeout} s")
        time.sleep(0.05)
    return path.read_text().strip()


@contextlib.contextmanager
def firefox(width=1280, height=800, scale=1):
    """A new headless Firefox with an empty profile and a viewport of width x height
    CSS pixels at devicePixelRatio `scale`."""
    profile = pathlib.Path(tempfile.mkdtemp(prefix="tallimo-firefox-"))
    prefs = FIREFOX_PREFS | {"layout.css.devPixelsPerPx": str(float(scale))}
    (profile / "user.js").write_text("".join(
        f"user_pref({json.dumps(name)}, {json.dumps(value)});\n" for name, value in prefs.items()))
    process = subprocess.Popen(
        [find_program("TALLIMO_FIREFOX", "firefox-esr", "firefox"), "--headless", "--marionette",
         "--no-remote", "--profile", str(profile), "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port = int(_wait_for_file(profile / "MarionetteActivePort", process))
        with _session("firefox", Marionette(port), width, height, scale) as driver:
            yield driver
    finally:
        try:
            process.wait(30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(profile, ignore_errors=True)


_xvfb = None


def x_display():
    """The display of an X server of this process's own, started on first use."""
    global _xvfb
    if _xvfb is None:
        _xvfb = subprocess.Popen(
            [find_program("TALLIMO_XVFB", "Xvfb"), "-displayfd", "1", "-screen", "0",
             "1920x1200x24", "-nolisten", "tcp"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        _xvfb.display = ":" + _xvfb.stdout.readline().decode().strip()
        atexit.register(_xvfb.terminate)
    return _xvfb.display


@contextlib.contextmanager
def webkit(width=1280, height=800, scale=1):
    """A new WebKitGTK MiniBrowser on our own X server, in its automation mode, which
    keeps no data between sessions, with a viewport of width x height CSS pixels."""
    environment = dict(os.environ, DISPLAY=x_display(), GDK_SCALE=str(scale))
    service = WebKitService(find_program("TALLIMO_WEBKIT_DRIVER", "WebKitWebDriver"),
                            env=environment)
    service.start()
    try:
        with _session("webkit", service.service_url, width, height, scale,
                      WebKitOptions()) as driver:
            yield driver
    finally:
        service.stop()


def set_viewport(driver, width, height, scale=1, mobile=False):
    """A viewport of width x height CSS pixels; Chromium also emulates the device
    (its pixel ratio, a phone's touch and viewport); elsewhere the window is sized
    and a test that needs the emulation is skipped."""
    if driver.tallimo_engine == "chromium":
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        return
    if mobile:
        require("devtools", driver)
    if driver.execute_script("return devicePixelRatio") != scale:
        raise unittest.SkipTest(f"{driver.tallimo_engine} cannot show this page at scale {scale}")
    # The window's frame, if any, around the viewport; a resize may take a while to
    # reach the page, longer on a busy machine, so it is asked again until it has.
    deadline = time.monotonic() + PATIENCE
    while True:
        inner = driver.execute_script("return [innerWidth, innerHeight]")
        if inner == [width, height]:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"{driver.tallimo_engine}: viewport {inner}, not {width} x {height}")
        rect = driver.get_window_rect()
        driver.set_window_rect(width=rect["width"] + width - inner[0],
                               height=rect["height"] + height - inner[1])
        time.sleep(0.1)


def wait_for(driver, script, timeout=PATIENCE, interval=0.02):
    """Runs `script` (a JavaScript expression) until it gives a true value. A script
    caught by the page's unload (a reload, another page) gives none, and runs again
    on the page that comes."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = driver.execute_script(f"return ({script});")
        except WebDriverException as error:
            # WebKitGTK's driver: "Callback was not called before the unload event"
            # (Chromium's and Firefox's wait for the next page instead), and now and then
            # on a busy machine "Could not parse script result" for a plain true or
            # false: asked again, as any other answer that is not yet.
            message = (error.msg or "").lower()
            if "unload" not in message and "could not parse script result" not in message:
                raise
            value = None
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


def settle(driver, timeout=PATIENCE):
    """Waits until the page has no request at its worker and is not busy."""
    wait_for(driver, "tallimoTest.pending() === 0 && !tallimoTest.busy()", timeout)


def state(driver):
    return driver.execute_script("return tallimoTest.state;")


def painted(driver):
    """Waits until the frame that shows the page's present state has been painted: the
    second animation frame from now comes after it."""
    driver.execute_async_script("""const done = arguments[arguments.length - 1];
        requestAnimationFrame(() => requestAnimationFrame(() => done(true)));""")


def screenshot(driver, left, top, width, height):
    """The device pixels of a rectangle of CSS pixels of the page:
    (width, height, rows of (r, g, b) tuples, the PNG it was read from)."""
    if driver.tallimo_engine == "chromium":
        clip = {"x": left, "y": top, "width": width, "height": height, "scale": 1}
        png = base64.b64decode(driver.execute_cdp_cmd("Page.captureScreenshot",
                                                      {"format": "png", "clip": clip})["data"])
        return (*decode_png(png), png)
    scale = driver.execute_script("return devicePixelRatio")
    if driver.tallimo_engine == "webkit":
        # WebKit's element screenshots come out cut short: the viewport's, cut here.
        png = driver.get_screenshot_as_png()
        _, _, rows = decode_png(png)
        x0, y0 = round(left * scale), round(top * scale)
        x1, y1 = x0 + round(width * scale), y0 + round(height * scale)
        return x1 - x0, y1 - y0, [row[x0:x1] for row in rows[y0:y1]], png
    # Firefox's of a transparent element laid over the rectangle: it shows what lies
    # under it, and is far smaller to decode than the viewport's.
    probe = driver.execute_script("""const probe = document.createElement('div');
        probe.style.cssText = 'position: fixed; pointer-events: none; z-index: 2147483647;' +
          `left: ${arguments[0]}px; top: ${arguments[1]}px;` +
          `width: ${arguments[2]}px; height: ${arguments[3]}px`;
        document.body.appendChild(probe);
        return probe;""", left, top, width, height)
    try:
        png = probe.screenshot_as_png
        return (*decode_png(png), png)
    finally:
        driver.execute_script("arguments[0].remove();", probe)


def wait_for_pixels(driver, left, top, width, height, check, timeout=PATIENCE):
    """Screenshots of a rectangle of CSS pixels, taken once the page has painted, until
    `check(width, height, rows)` finds nothing wrong: it returns a list of what differs.
    A screenshot may still show an earlier frame (WebKitGTK's often does), so one that
    differs is taken again; at the time limit the last one is kept in a file that the
    failure names."""
    deadline = time.monotonic() + timeout
    while True:
        painted(driver)
        shot_width, shot_height, rows, png = screenshot(driver, left, top, width, height)
        wrong = check(shot_width, shot_height, rows)
        if not wrong:
            return rows
        if time.monotonic() > deadline:
            kept = tempfile.NamedTemporaryFile(prefix="tallimo-pixels-", suffix=".png",
                                               delete=False)
            with kept:
                kept.write(png)
            raise AssertionError(f"the page's pixels after {timeout} s (kept in {kept.name}):"
                                 f" {'; '.join(map(str, wrong[:10]))}")
        time.sleep(0.1)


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
