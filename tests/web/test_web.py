#!/usr/bin/env python3
"""The web edition played in a browser engine: Chromium, Firefox or WebKitGTK, all
Debian's, as TALLIMO_WEB_ENGINE chooses (browser.py).

    TALLIMO_WEB_ENGINE=firefox test_web.py --site build-web/test-site \
        --reference build/tests/web/tallimo_web_reference [TEST...]

The other test_*.py files of this folder run with these tests. Every game test runs twice: on a cross-origin isolated page, which runs the threaded
build, and on a page without isolation, which runs the single-thread build. Clicks,
keys and taps are real input events (WebDriver actions and DevTools' input
commands in Chromium), read back from the page's drawing, its accessibility tree and
its pixels.
The native game (the reference program) gives the puzzles and texts to expect.
"""

import argparse
import importlib
import json
import pathlib
import subprocess
import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser

ARGS = None

BLACK, WHITE, RED, LIME = "#000000", "#ffffff", "#ff0000", "#00ff00"
SORRY = "Sorry. Your numbers are no valid solution of this Tallimo puzzle !"
SOLVED = "You have successfully solved this Tallimo puzzle!"

# The design's boxes (left, top, width, height in the client area) and fonts
# (pixel height, bold).
DESIGN = {
    "StaticText1": ((317, 6, 406, 30), 20, True),
    "edRules": ((8, 51, 1025, 130), 17, False),
    "edHelp": ((400, 200, 633, 176), 17, False),
    "btShow": ((939, 529, 94, 31), 17, False),
    "btDone": ((820, 529, 94, 31), 17, False),
    "bt1": ((400, 395, 31, 31), 17, False),
    "bt2": ((460, 395, 31, 31), 17, False),
    "bt3": ((520, 395, 31, 31), 17, False),
    "bt4": ((580, 395, 31, 31), 17, False),
    "btClear": ((939, 395, 94, 31), 17, False),
    "btClearAll": ((939, 480, 94, 31), 17, False),
}
for _r in range(6):
    for _c in range(6):
        DESIGN[f"shGrid{_r}{_c}"] = ((8 + 60 * _c, 200 + 60 * _r, 60, 60), None, None)
        DESIGN[f"laGrid{_r}{_c}"] = ((8 + 60 * _c, 210 + 60 * _r, 60, 40), 25, True)
TAB_ORDER = ["btDone", "bt1", "bt2", "bt3", "bt4", "btClear", "btClearAll"]
# Sizes and levels chosen one after the other after the first 5 x 5, Level 2.
OPTIONS = ["4:1", "4:2", "6:1", "5:1", "6:2"]


def reference(*args):
    output = subprocess.run([ARGS.reference, *map(str, args)], check=True,
                            capture_output=True, text=True).stdout
    return json.loads(output)


def enabled(done, clear_all, show):
    """The state's enabled buttons: the number buttons and Clear always are."""
    return {"btShow": show, "btDone": done, "bt1": True, "bt2": True, "bt3": True, "bt4": True,
            "btClear": True, "btClearAll": clear_all}


def pointer(driver):
    """Actions whose pointer jumps to its target. A move that takes time passes over
    what lies on its way, and Firefox then opens the submenus it crosses."""
    return ActionChains(driver, duration=0)


def field(state, r, c):
    return state["fields"][r * 6 + c]


def spoken(cell):
    """The words a screen reader should say for a field drawn as `cell`."""
    fill, text = cell["fill"], cell["text"]
    if fill == BLACK:
        content = "black, sum " + text
    elif fill == RED:
        content = "selected" + (", " + text if text else "")
    else:
        content = text or "empty"
    return content


class ServedSite:
    """The test site, served for the whole class: isolated unless the class says."""

    isolated = True

    @classmethod
    def setUpClass(cls):
        cls.site = browser.Site(ARGS.site, cls.isolated)

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()


class Helpers:
    """Real input on the page and what it shows; self.driver is the browser."""

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def click(self, element_id):
        element = self.driver.find_element(By.ID, element_id)
        pointer(self.driver).move_to_element(element).click().perform()
        browser.settle(self.driver)

    def click_field(self, r, c):
        self.click(f"laGrid{r}{c}")

    def menu(self, *names):
        """Opens the menus along `names` with the pointer and clicks the last."""
        actions = pointer(self.driver)
        for index, name in enumerate(names):
            element = self.driver.find_element(By.ID, name)
            actions.move_to_element(element)
            if index == 0 or index == len(names) - 1:
                actions.click()
            actions.pause(0.05)
        actions.perform()
        browser.settle(self.driver)

    def state(self):
        return browser.state(self.driver)

    def puzzle(self):
        return self.js("return tallimoTest.aPuzzle();")

    def box(self):
        return self.js("""const box = document.getElementById('box');
            return box.open ? {title: document.getElementById('boxTitle').textContent,
                               text: document.getElementById('boxText').textContent} : null;""")

    def close_box(self, key=None):
        if key is None:
            self.click("boxOk")
        else:
            ActionChains(self.driver).send_keys(key).perform()
            browser.settle(self.driver)
        self.assertIsNone(self.box())

    def focused(self):
        return self.js("return document.activeElement.id;")

    def white_fields(self, size=5):
        state = self.state()
        return [(r, c) for r in range(size) for c in range(size)
                if field(state, r, c)["fill"] == WHITE]


class PageTests(ServedSite, Helpers):
    """The game on one page; the two test cases below choose isolated or not."""

    seed = 20241224
    fallback_said = False

    def setUp(self):
        self.context = browser.launch(1200, 700)
        self.driver = self.context.__enter__()
        browser.open_game(self.driver, self.site.url, self.seed)
        self.threads = self.isolated and not browser.lacks("shared-memory", self.driver)
        if self.isolated and not self.threads:
            # The engine has no shared memory even here: the single-thread build plays.
            self.assertEqual(self.js("return [crossOriginIsolated, typeof SharedArrayBuffer]"),
                             [True, "undefined"])
            if not PageTests.fallback_said:
                print(f"{browser.engine()} has no SharedArrayBuffer on an isolated page: the"
                      " isolated page's tests check the single-thread build", file=sys.stderr)
                PageTests.fallback_said = True
        self.assertEqual(self.js("return tallimoTest.threads"), self.threads)

    def tearDown(self):
        self.context.__exit__(None, None, None)

    def new(self, size, level):
        self.menu("mOptions", "mOptionsSize", f"mOptionsSize{size}")
        self.menu("mOptions", "mOptionsLevel", f"mOptionsLevel{level}")
        self.menu("mPuzzle", "mPuzzleNew")

    # ---- the game ----

    def test_play_with_the_pointer(self):
        (r1, c1), (r2, c2) = self.white_fields(5)[:2]
        self.click_field(r1, c1)
        self.assertEqual(field(self.state(), r1, c1)["fill"], RED)
        self.click("bt3")
        cell = field(self.state(), r1, c1)
        self.assertEqual((cell["fill"], cell["text"], cell["color"]), (LIME, "3", BLACK))
        self.click_field(r2, c2)
        self.click("bt1")
        self.click_field(r2, c2)  # a written field is lime: selected again to clear it
        self.click("btClear")
        cell = field(self.state(), r2, c2)
        self.assertEqual((cell["fill"], cell["text"]), (WHITE, ""))
        self.assertEqual(field(self.state(), r1, c1)["text"], "3")
        self.click("btClearAll")
        cell = field(self.state(), r1, c1)
        self.assertEqual((cell["fill"], cell["text"]), (WHITE, ""))

        # Done on the empty board: the Sorry box; the commands switch once it closes.
        self.click("btDone")
        self.assertEqual(self.box(), {"title": "Tallimo", "text": SORRY})
        self.assertEqual(self.state()["enabled"], enabled(True, True, False))
        self.close_box()
        self.assertEqual(self.state()["enabled"], enabled(False, False, True))
        self.assertTrue(self.js("return document.getElementById('btDone').disabled"))
        # Done loses the focus it had when it was disabled: to the next tab stop.
        self.assertEqual(self.focused(), "bt1")

        self.click("btShow")
        state, puzzle = self.state(), self.puzzle()
        for r, c in self.white_fields(5):
            cell = field(state, r, c)
            self.assertEqual((cell["fill"], cell["text"]), (LIME, str(puzzle[r][c])))
        self.assertFalse(state["enabled"]["btShow"])

    def test_solved_board_gives_the_success_box(self):
        puzzle = self.puzzle()
        for r, c in self.white_fields(5):
            self.click_field(r, c)
            self.click(f"bt{puzzle[r][c]}")
        self.click("btDone")
        self.assertEqual(self.box(), {"title": "Tallimo", "text": SOLVED})
        self.close_box(Keys.ENTER)
        self.assertEqual(self.state()["enabled"], enabled(False, False, False))

    def test_options_and_new_give_the_native_puzzles(self):
        expected = reference(self.seed, *OPTIONS)
        self.assertEqual(self.puzzle(), expected[0])
        for option, puzzle in zip(OPTIONS, expected[1:]):
            size, level = map(int, option.split(":"))
            self.new(size, level)
            state = self.state()
            self.assertEqual(state["checked"], {
                f"mOptionsSize{s}": s == size for s in (4, 5, 6)} | {
                f"mOptionsLevel{v}": v == level for v in (1, 2)})
            self.assertEqual(self.puzzle(), puzzle, option)
            for r in range(6):
                for c in range(6):
                    cell, used = field(state, r, c), r < size and c < size
                    self.assertEqual((cell["shapeVisible"], cell["captionVisible"]), (used, used))
                    shown = self.js(f"return getComputedStyle(document.getElementById("
                                    f"'shGrid{r}{c}')).display !== 'none'")
                    self.assertEqual(shown, used)
                    if used and puzzle[r][c] and cell["fill"] == BLACK:
                        self.assertEqual(cell["text"], str(puzzle[r][c]))
        # The check marks are drawn: only the chosen ones show theirs.
        marks = self.js("""return [...document.querySelectorAll('[role=menuitemcheckbox]')]
            .map((item) => [item.id, getComputedStyle(item.querySelector('.check'))
                .visibility === 'visible']);""")
        self.assertEqual(dict(marks), {"mOptionsSize4": False, "mOptionsSize5": False,
                                       "mOptionsSize6": True, "mOptionsLevel1": False,
                                       "mOptionsLevel2": True})

    def test_new_keeps_the_page_responsive_and_ignores_input(self):
        # Only Chromium reports long tasks; the others measure nothing here.
        self.js("""window.longTasks = [];
            if (PerformanceObserver.supportedEntryTypes.includes('longtask'))
              new PerformanceObserver((list) => {
                for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
              }).observe({type: 'longtask'});""")
        self.menu("mOptions", "mOptionsSize", "mOptionsSize6")
        for _ in range(3):
            # New starts, and in the same task, while it runs, a field is clicked and a
            # key pressed; the pointer would land on the busy cover.
            seen = self.js("""document.getElementById('mPuzzle').click();
                document.getElementById('mPuzzleNew').click();
                const caption = document.getElementById('laGrid00');
                const box = caption.getBoundingClientRect();
                const hit = document.elementFromPoint(box.left + 30, box.top + 20);
                const cursor = getComputedStyle(hit).cursor;
                caption.click();
                const key = new KeyboardEvent('keydown', {key: 'Tab', bubbles: true,
                                                          cancelable: true});
                document.getElementById('btDone').dispatchEvent(key);
                return [tallimoTest.busy(), hit.id, cursor, key.defaultPrevented];""")
            self.assertEqual(seen, [True, "busy", "wait", True])
            browser.settle(self.driver)
            self.assertFalse(self.js("return tallimoTest.busy()"))
            reds = [f for f in self.state()["fields"] if f["fill"] == RED]
            self.assertEqual(reds, [])
        # Measured, not judged: a shared machine may stall any page for a while.
        print("longest task during New: %.0f ms"
              % self.js("return Math.max(0, ...window.longTasks)"), file=sys.stderr)

    def test_tab_order_and_keys(self):
        # The window's tab order, then the board (Show is off).
        web_order = TAB_ORDER + ["shGrid00"]
        self.assertEqual(self.focused(), "btDone")
        tab = ActionChains(self.driver)
        order = []
        for _ in range(len(web_order)):
            tab.send_keys(Keys.TAB).perform()
            order.append(self.focused())
        self.assertEqual(order, web_order[1:] + web_order[:1])
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
            Keys.SHIFT).perform()
        self.assertEqual(self.focused(), "shGrid00")
        # Digits typed on the keyboard write nothing into the selected field.
        r, c = self.white_fields(5)[0]
        self.click_field(r, c)
        before = self.state()
        ActionChains(self.driver).send_keys("1234").perform()
        browser.settle(self.driver)
        self.assertEqual(self.state(), before)
        self.assertEqual(field(before, r, c)["fill"], RED)

    def test_offline_reload(self):
        site = browser.Site(ARGS.site, self.isolated)
        try:
            browser.open_game(self.driver, site.url, self.seed)
            build = "tallimo-mt.wasm" if self.threads else "tallimo-st.wasm"
            # The service worker in charge, with the build this page runs kept.
            browser.wait_for(self.driver, f"""navigator.serviceWorker.controller !== null &&
                (async () => !!(await caches.match('{build}')))()""")
        finally:
            site.stop()
        # Opened again rather than refreshed: Firefox's driver refreshes past the
        # service worker, as a forced reload does.
        self.driver.get(self.driver.current_url)
        browser.wait_for(self.driver, "window.tallimoTest && window.tallimoTest.ready === true")
        self.assertEqual(self.js("return tallimoTest.threads"), self.threads)
        self.assertEqual(self.puzzle(), reference(self.seed)[0])


class IsolatedPage(PageTests, unittest.TestCase):
    isolated = True


class PlainPage(PageTests, unittest.TestCase):
    isolated = False


class Window(ServedSite, Helpers, unittest.TestCase):
    """What does not depend on the build: layout, pixels, boxes, viewport, ARIA."""

    seed = 7

    def open(self, width=1200, height=700, scale=1, mobile=False):
        self.context = browser.launch(width, height, scale)
        self.driver = self.context.__enter__()
        self.addCleanup(self.context.__exit__, None, None, None)
        browser.set_viewport(self.driver, width, height, scale, mobile)
        browser.open_game(self.driver, self.site.url, self.seed)
        return self.driver

    def test_controls_at_the_designs_places_and_fonts(self):
        self.open()
        self.menu("mOptions", "mOptionsSize", "mOptionsSize6")
        self.menu("mPuzzle", "mPuzzleNew")
        boxes = self.js("""const client = document.getElementById('client').getBoundingClientRect();
            const out = {};
            for (const node of document.querySelectorAll('#client [id]')) {
              const r = node.getBoundingClientRect(), style = getComputedStyle(node);
              out[node.id] = [[r.left - client.left, r.top - client.top, r.width, r.height],
                              parseFloat(style.fontSize), Number(style.fontWeight) >= 700];
            }
            const win = document.getElementById('window').getBoundingClientRect();
            const menu = document.getElementById('mMenu').getBoundingClientRect();
            out.window = [win.width, win.height, menu.height, client.width, client.height,
                          client.top - win.top, document.getElementById('window').dataset.scale];
            return out;""")
        self.assertEqual(boxes.pop("window"), [1040, 592, 25, 1040, 567, 25, "1"])
        boxes.pop("board")
        self.assertEqual(sorted(boxes), sorted(DESIGN))
        for name, (box, height, bold) in DESIGN.items():
            got_box, got_height, got_bold = boxes[name]
            self.assertEqual(tuple(got_box), box, name)
            if height is not None:
                self.assertEqual((got_height, got_bold), (height, bold), name)
        self.assertEqual(self.driver.title, "Tallimo")
        memo = self.js("return getComputedStyle(document.getElementById('edRules')).backgroundColor")
        self.assertEqual(memo, "rgb(255, 251, 240)")

    def check_field_pixels(self, scale, media=()):
        driver = self.open(scale=scale)
        if media:
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
                {"name": name, "value": value} for name, value in media]})
        state = browser.state(driver)
        white = [(r, c) for r in range(5) for c in range(5)
                 if field(state, r, c)["fill"] == WHITE]
        for element in (f"laGrid{white[0][0]}{white[0][1]}", "bt2",
                        f"laGrid{white[1][0]}{white[1][1]}"):
            pointer(driver).move_to_element(driver.find_element(By.ID, element)).click().perform()
            browser.settle(driver)
        state = browser.state(driver)
        fills = {field(state, r, c)["fill"] for r in range(5) for c in range(5)}
        self.assertEqual(fills, {BLACK, WHITE, RED, LIME})
        board = self.js("return document.getElementById('shGrid00').getBoundingClientRect().toJSON()")

        def wrong(width, height, rows):
            if (width, height) != (300 * scale, 300 * scale):
                return [("size", width, height)]

            def pixel(x, y):
                return "#%02x%02x%02x" % rows[round(y * scale)][round(x * scale)]

            found = []
            for r in range(5):
                for c in range(5):
                    cell = field(state, r, c)
                    left, top = 60 * c, 60 * r
                    # Between the outline and the caption, then the outline itself.
                    for x, y, colour in ((left + 30, top + 5, cell["fill"]), (left, top + 30, BLACK)):
                        if pixel(x, y) != colour:
                            found.append(((r, c, scale), (x, y), pixel(x, y), "not", colour))
                    if cell["text"]:
                        colours = {"#%02x%02x%02x" % rows[y][x]
                                   for y in range(round((top + 10) * scale), round((top + 50) * scale))
                                   for x in range(round(left * scale) + 2, round((left + 60) * scale) - 2)}
                        if cell["color"] not in colours:
                            found.append(((r, c, scale), "no caption pixel of", cell["color"]))
            return found

        browser.wait_for_pixels(driver, board["left"], board["top"], 300, 300, wrong)

    def test_field_colours_in_pixels_at_scale_1(self):
        self.check_field_pixels(1)

    def test_field_colours_in_pixels_at_scale_2(self):
        self.check_field_pixels(2)

    def test_field_colours_in_forced_colours(self):
        # A high-contrast theme, light and dark: the fields' four states keep their
        # four fills, their outlines and their captions' colours.
        browser.require("devtools")
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                self.check_field_pixels(1, [("forced-colors", "active"),
                                            ("prefers-color-scheme", scheme)])
                self.assertTrue(self.js("return matchMedia('(forced-colors: active)').matches"))

    def test_help_boxes_and_website(self):
        driver = self.open()
        texts = reference("--texts")

        def show(item):
            self.menu("mHelp", item)
            return self.box()

        self.assertEqual(self.js("return document.querySelector('#mHelpWebsite .label').textContent"),
                         texts["websiteCaption"])
        self.assertEqual(show("mHelpAbout"), {"title": texts["aboutTitle"],
                                              "text": texts["about"].replace("\r\n", "\n")})
        about = texts["about"].split("\r\n")
        self.assertEqual(len(about), 5)
        self.assertEqual(about[2], "")
        self.assertTrue(about[3].startswith("Version 1.2"))
        # Focus goes back to where it was; a modal box takes the clicks on the window.
        self.assertEqual(self.js("return document.activeElement.id"), "boxOk")
        # At the memo's place: WebKit's driver refuses to aim at an element under the box.
        rules = self.js("return document.getElementById('edRules').getBoundingClientRect().toJSON()")
        at = pointer(driver)
        at.w3c_actions.pointer_action.move_to_location(rules["left"] + 50, rules["top"] + 50)
        at.click().perform()
        self.assertIsNotNone(self.box())
        self.close_box(Keys.ESCAPE)
        self.assertEqual(self.js("return document.activeElement.id"), "btDone")

        self.assertEqual(show("mHelpCopyright"), {"title": "Tallimo", "text": texts["copyright"]})
        self.assertNotIn("\n", texts["copyright"])
        self.close_box(Keys.SPACE)

        self.js("""window.opened = [];
            const open = window.open;
            window.open = (...args) => { window.opened.push(args); return open(...args); };""")
        handles = len(driver.window_handles)
        self.menu("mHelp", "mHelpWebsite")
        self.assertEqual(self.js("return window.opened"),
                         [[texts["websiteUrl"], "_blank", "noopener"]])
        browser.wait_for(driver, "true")
        self.assertEqual(len(driver.window_handles), handles + 1)

    def test_exit_ends_the_game_and_offers_a_new_one(self):
        driver = self.open()
        self.menu("mPuzzle", "mPuzzleExit")
        self.assertTrue(self.js("return document.getElementById('window').hidden"))
        self.assertEqual(self.js("return document.getElementById('ended').hidden"), False)
        # The ended page is marked: a driver may hand back the click before the new
        # page replaces it.
        self.js("window.endedPage = true;")
        pointer(driver).move_to_element(driver.find_element(By.ID, "restart")).click().perform()
        browser.wait_for(driver, "!window.endedPage && window.tallimoTest &&"
                         " window.tallimoTest.ready === true")
        self.assertFalse(self.js("return document.getElementById('window').hidden"))

    def test_installable_as_an_app(self):
        browser.require("devtools")  # Chromium's own install check
        driver = self.open()
        browser.wait_for(driver, "navigator.serviceWorker.controller !== null")
        self.assertEqual(driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                         {"installabilityErrors": []})
        manifest = driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest["errors"], [])
        self.assertEqual(json.loads(manifest["data"])["name"], "Tallimo")

    def test_accessibility_tree(self):
        browser.require("accessible-names")
        driver = self.open()
        self.assertEqual(self.js("return document.getElementById('board').getAttribute('role')"), "grid")
        r, c = next((r, c) for r in range(5) for c in range(5)
                    if field(browser.state(driver), r, c)["fill"] == WHITE)
        steps = [lambda: None, lambda: self.click_field(r, c),
                 lambda: self.click("bt2")]
        for step in steps:
            step()
            self.check_accessible_fields()
        self.click("btDone")
        self.close_box()
        self.click("btShow")
        self.check_accessible_fields()

    def accessible(self, role):
        """The names of the board's nodes of `role` that a screen reader is given:
        Chromium's whole accessibility tree, elsewhere each element's computed role
        and name."""
        driver = self.driver
        if not browser.lacks("devtools", driver):
            nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
            return [node.get("name", {}).get("value", "") for node in nodes
                    if not node.get("ignored") and node.get("role", {}).get("value") == role]
        elements = driver.find_elements(By.CSS_SELECTOR, f"#board [role={role}]")
        return [element.accessible_name for element in elements
                if element.is_displayed() and element.aria_role == role]

    def check_accessible_fields(self):
        state = browser.state(self.driver)
        expected = [f"Row {r + 1}, column {c + 1}: " + spoken(field(state, r, c))
                    for r in range(5) for c in range(5)]
        self.assertEqual(self.accessible("gridcell"), expected)
        self.assertEqual(len(self.accessible("row")), 5)

    def test_boxes_are_modal_dialogs_with_their_text(self):
        browser.require("devtools")
        driver = self.open()
        self.menu("mHelp", "mHelpAbout")
        nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        dialogs = [node for node in nodes if node.get("role", {}).get("value") == "dialog"]
        self.assertEqual(len(dialogs), 1)
        dialog = dialogs[0]
        self.assertEqual(dialog["name"]["value"], 'About "Tallimo"')
        properties = {p["name"]: p["value"].get("value") for p in dialog.get("properties", [])}
        self.assertTrue(properties.get("modal"))
        self.assertIn("Version 1.2", dialog.get("description", {}).get("value", ""))


def other_test_modules():
    """The folder's other test files, which use this one's ARGS and helpers."""
    sys.modules.setdefault("test_web", sys.modules[__name__])
    folder = pathlib.Path(__file__).resolve().parent
    sys.path.insert(0, str(folder))
    return [importlib.import_module(path.stem) for path in sorted(folder.glob("test_*.py"))
            if path.stem != "test_web"]


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--reference", required=True)
    ARGS, rest = parser.parse_known_args()
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    modules = [sys.modules[__name__], *other_test_modules()]
    if rest:  # names of tests to run, as Window.test_exit_ends_the_game_and_offers_a_new_one
        for name in rest:
            module = next((m for m in modules if hasattr(m, name.split(".")[0])), modules[0])
            suite.addTests(loader.loadTestsFromName(name, module))
    else:
        for case in (Window, IsolatedPage, PlainPage):
            suite.addTests(loader.loadTestsFromTestCase(case))
        for module in modules[1:]:
            suite.addTests(loader.loadTestsFromModule(module))
    print(f"engine: {browser.engine()}", file=sys.stderr)
    start = time.monotonic()
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    print(f"engine {browser.engine()}: {time.monotonic() - start:.0f} s", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
