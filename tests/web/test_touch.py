#!/usr/bin/env python3
"""The web edition held in the hand, heard and reached from the keyboard.

    test_touch.py --site build-web/site --reference build/tests/web/tallimo_web_reference [TEST...]

Phones, tablets and desktop sizes from one table: which arrangement the page takes,
the sizes of its targets and its text as read from the page, no sideways scroll, a
tap that plays; axe-core (from npm, tests/web/package-lock.json) over the table at
start and with a menu, a submenu and a box open; the menu bar's names, states and
keys; the page that cannot start.
"""

import argparse
import functools
import pathlib
import shutil
import sys
import tempfile
import unittest
import urllib.request
from html.parser import HTMLParser

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser
import test_web
from test_web import LIME, RED, SORRY, enabled, field

AXE = pathlib.Path(__file__).resolve().parent / "node_modules" / "axe-core" / "axe.min.js"

# (width, height, mobile, layout): the page is the design's window where its
# buttons, in the client area scaled to fit below the menu bar, stay at 24 CSS px or
# more (1040 x 567 under a 25 px bar, 31 px buttons: 806 x 465 and larger), and laid
# out for a thumb below that.
VIEWPORTS = [
    (1280, 800, False, "window"),
    (1000, 600, False, "window"),
    (900, 600, False, "window"),
    (806, 600, False, "window"),
    (1280, 480, False, "window"),
    (320, 568, True, "touch"),
    (360, 640, True, "touch"),
    (390, 844, True, "touch"),
    (568, 320, True, "touch"),
    (640, 360, True, "touch"),
    (844, 390, True, "touch"),
    (768, 1024, True, "touch"),
    (1024, 768, True, "window"),
    (800, 1280, True, "touch"),
    (810, 600, False, "window"),
    (1040, 640, False, "window"),
    (1920, 1080, False, "window"),
]
AUDITED = [(1280, 800, False), (1040, 640, False), (1000, 600, False), (900, 600, False),
           (806, 600, False), (1280, 480, False), (390, 844, True), (360, 640, True),
           (844, 390, True), (768, 1024, True)]

# The controls that take a finger, and the page's texts: the buttons and fields,
# which the switch to the touch layout keeps at 24 px or more, and the menus, which
# keep their size above the scaled client area.
TARGETS = "#client .button, #board .caption:not([hidden])"
MENU_TARGETS = "#mMenu [role^=menuitem]"
TEXTS = ("#client .static, #client .memo, #client .button, #mMenu .menu-title, #mMenu .label,"
         " #board .caption")


def layout_of(driver):
    """The page's arrangement and what the tests read of it: every visible target's
    and text's box, scaled to CSS px of the viewport."""
    return driver.execute_script("""
        const visible = (node) => node.getClientRects().length > 0;
        const touch = document.documentElement.classList.contains('touch');
        // A node's scale on the screen: the client area's, or none for the menus.
        const scale = (node) => node.offsetHeight
            ? node.getBoundingClientRect().height / node.offsetHeight : 1;
        const targets = [...document.querySelectorAll(arguments[0] + ', ' + arguments[2])]
            .filter(visible).map((node) => {
          const r = node.getBoundingClientRect();
          return {id: node.id || node.parentElement.id, width: r.width, height: r.height};
        });
        const texts = [...document.querySelectorAll(arguments[1])].filter(visible).map((node) =>
          ({id: node.id, size: parseFloat(getComputedStyle(node).fontSize) * scale(node)}));
        const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        // Buttons whose caption takes more than one line.
        const lines = (node) => {
          const range = document.createRange();
          range.selectNodeContents(node);
          return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
        };
        const wrapped = [...document.querySelectorAll('#client .button')]
            .filter((node) => visible(node) && lines(node) > 1).map((node) => node.id);
        return {touch,
                scrollWidth: document.documentElement.scrollWidth,
                innerWidth: innerWidth, innerHeight: innerHeight,
                targets, texts, wrapped,
                keys: ['board', 'bt1', 'bt4', 'btDone', 'btShow', 'btClear', 'btClearAll'].map(rect)};
    """, TARGETS, TEXTS, MENU_TARGETS)


def tap(driver, element_id):
    """A finger's tap in the middle of an element: touch events, as a phone sends them."""
    browser.require("devtools", driver)
    box = driver.execute_script(
        "return document.getElementById(arguments[0]).getBoundingClientRect().toJSON()", element_id)
    point = {"x": box["left"] + box["width"] / 2, "y": box["top"] + box["height"] / 2}
    for kind, points in (("touchStart", [point]), ("touchEnd", [])):
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
    browser.settle(driver)


def accessible_nodes(driver):
    """The accessibility tree's nodes that are not ignored, by their DOM id."""
    browser.require("devtools", driver)
    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    by_backend = {}
    for node in nodes:
        if not node.get("ignored") and "backendDOMNodeId" in node:
            by_backend[node["backendDOMNodeId"]] = node
    out = {}
    for backend, node in by_backend.items():
        described = driver.execute_cdp_cmd("DOM.describeNode", {"backendNodeId": backend})["node"]
        attributes = described.get("attributes", [])
        attrs = dict(zip(attributes[::2], attributes[1::2]))
        if "id" in attrs:
            properties = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
            out[attrs["id"]] = (node["role"]["value"], node.get("name", {}).get("value"), properties)
    return out


class Page(test_web.ServedSite, test_web.Helpers):
    seed = 11

    def setUp(self):
        self.context = browser.launch()
        self.driver = self.context.__enter__()
        self.addCleanup(self.context.__exit__, None, None, None)

    def show(self, width, height, mobile=False, scale=1):
        browser.set_viewport(self.driver, width, height, scale, mobile)
        browser.open_game(self.driver, self.site.url, self.seed)

    def press(self, *keys):
        actions = ActionChains(self.driver)
        for key in keys:
            actions.send_keys(key)
        actions.perform()
        browser.settle(self.driver)


class Viewports(Page, unittest.TestCase):

    def test_each_viewport_takes_its_layout_with_targets_and_text_to_size(self):
        for width, height, mobile, layout in VIEWPORTS:
            with self.subTest(viewport=(width, height)):
                self.show(width, height, mobile)
                # A menu and its submenu open, so that their items are measured too.
                self.js("document.getElementById('mOptions').click();"
                        "document.getElementById('mOptionsSize').click();")
                got = layout_of(self.driver)
                self.js("document.body.click()")
                self.assertEqual(got["touch"], layout == "touch")
                self.assertLessEqual(got["scrollWidth"], got["innerWidth"], "sideways scroll")
                measured = {target["id"] for target in got["targets"]}
                self.assertLessEqual({"btDone", "btShow", "bt1", "laGrid44"}, measured)
                self.assertLessEqual({"mHelp", "mOptionsSize", "mOptionsSize6"}, measured)
                least, text = (44, 14) if got["touch"] else (24, 12)
                for target in got["targets"]:
                    self.assertGreaterEqual(min(target["width"], target["height"]), least, target)
                for node in got["texts"]:
                    self.assertGreaterEqual(node["size"], text, node)
                self.assertEqual(got["wrapped"], [])
                board, *keys = got["keys"]
                if got["touch"] and min(width, height) >= 360:
                    # The board, the number buttons and the four commands at once.
                    for box in (board, *keys):
                        self.assertGreaterEqual(box["top"], 0, box)
                        self.assertLessEqual(box["bottom"], got["innerHeight"], box)
                    self.assertGreaterEqual(board["width"], min(width, height) * 0.6)

    def test_the_touch_layouts_order_is_the_order_it_shows(self):
        # Upright and sideways, as a small desktop window shows them too.
        for width, height in ((600, 800), (800, 400)):
            with self.subTest(viewport=(width, height)):
                self.show(width, height)
                self.assertTrue(self.js("return document.documentElement.classList.contains('touch')"))
                order = self.js("return [...document.getElementById('client').children].map((n) => n.id)")
                shown = self.js("""return [...document.getElementById('client').children]
                    .map((n) => [n.id, Math.round(n.getBoundingClientRect().top),
                                 n.getBoundingClientRect().left]);""")
                self.assertEqual(order, [name for name, _, _ in sorted(shown, key=lambda s: s[1:])])
                self.assertEqual(order[:2] if width < height else order[:1],
                                 ["StaticText1", "board"] if width < height else ["board"])
                # Tab goes the same way round the enabled buttons and the board.
                self.js("document.getElementById('shGrid00').focus()")
                went = []
                for _ in range(len(order)):
                    self.press(Keys.TAB)
                    went.append(self.focused())
                stops = [name if name != "board" else "shGrid00" for name in order
                         if name == "board" or name.startswith("bt") and name != "btShow"]
                at = stops.index("shGrid00")
                self.assertEqual(went[:len(stops)], stops[at + 1:] + stops[:at + 1])

    def test_a_tap_plays_in_the_touch_layout(self):
        for width, height in ((390, 844), (844, 390)):
            with self.subTest(viewport=(width, height)):
                self.show(width, height, mobile=True)
                r, c = self.white_fields(5)[0]
                tap(self.driver, f"laGrid{r}{c}")
                self.assertEqual(field(self.state(), r, c)["fill"], RED)
                tap(self.driver, "bt2")
                cell = field(self.state(), r, c)
                self.assertEqual((cell["fill"], cell["text"]), (LIME, "2"))
                tap(self.driver, "btDone")
                self.assertEqual(self.box(), {"title": "Tallimo", "text": SORRY})
                self.assertGreaterEqual(self.js(
                    "return document.getElementById('boxOk').getBoundingClientRect().height"), 44)
                tap(self.driver, "boxOk")
                self.assertIsNone(self.box())
                self.assertEqual(self.state()["enabled"], enabled(False, False, True))

    def test_turning_the_device_keeps_the_game(self):
        self.show(390, 844, mobile=True)
        r, c = self.white_fields(5)[0]
        self.click_field(r, c)
        self.click("bt3")
        self.click_field(*self.white_fields(5)[0])
        before = self.state()
        for width, height, touch in ((844, 390, True), (1280, 800, False), (390, 844, True)):
            browser.set_viewport(self.driver, width, height, 1, True)
            browser.wait_for(self.driver, f"document.documentElement.classList.contains('touch')"
                             f" === {str(touch).lower()}")
            self.assertEqual(self.state(), before)
            self.assertEqual(self.js(f"return document.getElementById('laGrid{r}{c}').textContent"), "3")
            self.assertEqual(layout_of(self.driver)["scrollWidth"], width)
        # The game goes on where it was: the selected field takes the next number.
        self.click("bt1")
        self.assertEqual(sum(f["text"] != "" and f["fill"] == LIME for f in self.state()["fields"]), 2)

    def test_the_4_x_4_board_fills_the_touch_layout_as_the_5_x_5_does(self):
        self.show(390, 844, mobile=True)
        wide = self.js("return document.getElementById('shGrid00').getBoundingClientRect().width")
        self.menu("mOptions", "mOptionsSize", "mOptionsSize4")
        self.menu("mPuzzle", "mPuzzleNew")
        board = self.js("return document.getElementById('board').getBoundingClientRect().toJSON()")
        cell = self.js("return document.getElementById('shGrid33').getBoundingClientRect().toJSON()")
        self.assertAlmostEqual(cell["right"], board["right"], delta=1)
        self.assertAlmostEqual(cell["width"], wide * 5 / 4, delta=1)

    def test_6_x_6_fields_stay_a_fingers_size_on_the_smallest_phones(self):
        for width, height in ((320, 568), (568, 320)):
            with self.subTest(viewport=(width, height)):
                self.show(width, height, mobile=True)
                self.menu("mOptions", "mOptionsSize", "mOptionsSize6")
                self.menu("mPuzzle", "mPuzzleNew")
                got = layout_of(self.driver)
                captions = [t for t in got["targets"] if t["id"].startswith("laGrid")]
                self.assertEqual(len(captions), 36)
                self.assertGreaterEqual(min(min(t["width"], t["height"]) for t in captions), 44)
                self.assertLessEqual(got["scrollWidth"], width)

    def test_zoom_200_percent_doubles_the_text(self):
        # Browser zoom is a viewport of half the CSS pixels at twice the device pixels.
        sizes = []
        for width, height, scale in ((1280, 800, 1), (640, 400, 2)):
            self.show(width, height, scale=scale)
            texts = layout_of(self.driver)["texts"]
            sizes.append({node["id"]: node["size"] * scale for node in texts})
        normal, zoomed = sizes
        viewport = self.js("return document.querySelector('meta[name=viewport]').content")
        self.assertNotIn("user-scalable", viewport)
        self.assertNotIn("maximum-scale", viewport)
        self.assertEqual(sorted(normal), sorted(zoomed))
        for name, size in normal.items():
            self.assertGreaterEqual(zoomed[name], 1.8 * size, name)


class Audits(Page, unittest.TestCase):
    """axe-core with its target-size rule on, over the viewports and states that matter."""

    def axe(self):
        if not self.js("return typeof axe === 'object'"):
            self.js(AXE.read_text())
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            // A menu's target size left for review counts too: the menus must pass.
            const menus = (v) => v.id !== 'target-size' ? [] : v.nodes.filter(
                (n) => n.target.join(' ').startsWith('#m'));
            axe.run(document, {rules: {'target-size': {enabled: true}}}).then(
                (result) => done([...result.violations.map((v) =>
                    v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', ')),
                  ...result.incomplete.flatMap(menus).map((n) =>
                    'target-size to review: ' + n.target.join(' '))]),
                (error) => done(['axe failed: ' + error]));""")

    def test_axe_finds_nothing(self):
        states = [
            ("start", lambda: None),
            ("menu", lambda: self.js("document.getElementById('mHelp').click()")),
            ("submenu", lambda: self.js("document.getElementById('mOptions').click();"
                                        "document.getElementById('mOptionsLevel').click();")),
            ("box", lambda: self.js("document.getElementById('mHelpAbout').click()")),
        ]
        for width, height, mobile in AUDITED:
            self.show(width, height, mobile)
            for name, step in states:
                with self.subTest(viewport=(width, height), state=name):
                    self.js("document.body.click()")
                    step()
                    self.assertEqual(self.axe(), [])

    def test_landmark_heading_title_and_description(self):
        self.show(1040, 640)
        self.assertEqual(self.js("""return [...document.querySelectorAll('main, [role=main]')].length"""), 1)
        self.assertEqual(self.js("return [...document.querySelectorAll('h1')].map((h) => h.textContent)"),
                         ["Logic game: Tallimo."])
        self.assertEqual(self.js("return [...document.querySelectorAll('[tabindex]')]"
                                 ".filter((n) => n.tabIndex > 0).length"), 0)
        # The document's order is the tab order: the window's, then Show, then the board.
        self.assertEqual(self.js("return [...document.querySelectorAll('#client [tabindex=\"0\"]')]"
                                 ".map((n) => n.id)"), test_web.TAB_ORDER + ["btShow", "shGrid00"])
        nodes = accessible_nodes(self.driver)
        self.assertEqual(nodes["edRules"][:2], ("textbox", "Tallimo rules"))
        self.assertEqual(nodes["edHelp"][:2], ("textbox", "Tallimo application help"))
        # Title and description are in the page as it is served, before any script.
        with urllib.request.urlopen(self.site.url) as answer:
            head = HeadReader(answer.read().decode())
        self.assertEqual(head.title, self.driver.title)
        self.assertEqual(head.title, "Tallimo")
        self.assertGreater(len(head.description), 50)


class HeadReader(HTMLParser):
    def __init__(self, html):
        super().__init__()
        self.title, self.description, self.in_title = "", "", False
        self.feed(html)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.in_title = tag == "title"
        if tag == "meta" and attrs.get("name") == "description":
            self.description = attrs.get("content", "")

    def handle_endtag(self, tag):
        self.in_title = False

    def handle_data(self, data):
        if self.in_title:
            self.title += data


# The menu as the accessibility tree should give it: id -> (role, name), names the
# design's captions; the website item's caption comes from the reference program.
MENU = {
    "mPuzzle": ("menuitem", "Puzzle"),
    "mOptions": ("menuitem", "Options"),
    "mHelp": ("menuitem", "Help"),
    "mPuzzleNew": ("menuitem", "New"),
    "mPuzzleExit": ("menuitem", "Exit"),
    "mOptionsSize": ("menuitem", "Puzzle size"),
    "mOptionsSize4": ("menuitemcheckbox", "4 x 4"),
    "mOptionsSize5": ("menuitemcheckbox", "5 x 5"),
    "mOptionsSize6": ("menuitemcheckbox", "6 x 6"),
    "mOptionsLevel": ("menuitem", "Difficulty"),
    "mOptionsLevel1": ("menuitemcheckbox", "Level 1"),
    "mOptionsLevel2": ("menuitemcheckbox", "Level 2"),
    "mHelpCopyright": ("menuitem", "Source and copyright"),
    "mHelpAbout": ("menuitem", "About"),
}


class MenuBar(Page, unittest.TestCase):

    def setUp(self):
        super().setUp()
        self.show(1040, 640)

    def test_names_and_states_in_the_accessibility_tree(self):
        website = test_web.reference("--texts")["websiteCaption"]
        for opened in ([], ["mOptions", "mOptionsSize"], ["mHelp"]):
            with self.subTest(opened=opened):
                self.js("document.body.click()")
                for name in opened:
                    self.js(f"document.getElementById('{name}').click()")
                nodes = accessible_nodes(self.driver)
                for name, expected in MENU.items():
                    if name in nodes:
                        self.assertEqual(nodes[name][:2], expected, name)
                if "mHelp" in opened:
                    self.assertEqual(nodes["mHelpWebsite"][:2], ("menuitem", website))
                for title in ("mPuzzle", "mOptions", "mHelp"):
                    self.assertEqual(nodes[title][2].get("expanded", False), title in opened)
                    self.assertEqual(nodes[title][2].get("hasPopup"), "menu")
                if "mOptionsSize" in opened:
                    self.assertEqual(nodes["mOptionsSize"][2].get("expanded"), True)
                    self.assertEqual(nodes["mOptionsLevel"][2].get("expanded"), False)
                    self.assertEqual(nodes["mOptionsLevel"][2].get("hasPopup"), "menu")
                    self.assertEqual({size: nodes[f"mOptionsSize{size}"][2].get("checked")
                                      for size in (4, 5, 6)},
                                     {4: "false", 5: "true", 6: "false"})

    def test_f10_arrows_and_escape(self):
        focused = []
        for key in (Keys.F10, Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_RIGHT,
                    Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.ARROW_LEFT, Keys.ESCAPE):
            self.press(key)
            focused.append((self.focused(), self.js(
                "return [...document.querySelectorAll('#mMenu .popup')].filter((p) => !p.hidden)"
                ".map((p) => p.getAttribute('aria-labelledby'))")))
        self.assertEqual(focused, [
            ("mPuzzle", []),                                   # F10: the first menu
            ("mPuzzleNew", ["mPuzzle"]),                       # Down opens it
            ("mPuzzleExit", ["mPuzzle"]),
            ("mPuzzleNew", ["mPuzzle"]),                       # round again
            ("mOptionsSize", ["mOptions"]),                    # Right: the next menu
            ("mOptionsSize4", ["mOptions", "mOptionsSize"]),   # Right: into the submenu
            ("mOptionsSize5", ["mOptions", "mOptionsSize"]),
            ("mOptionsSize", ["mOptions"]),                    # Left: out of it
            ("btDone", []),                                    # Escape: back where it was
        ])

    def test_alt_alone_and_escape_from_a_submenu(self):
        self.press(Keys.TAB)
        self.assertEqual(self.focused(), "bt1")
        ActionChains(self.driver).key_down(Keys.ALT).key_up(Keys.ALT).perform()
        self.assertEqual(self.focused(), "mPuzzle")
        self.press(Keys.ARROW_LEFT)
        self.assertEqual(self.focused(), "mHelp")
        ActionChains(self.driver).key_down(Keys.ALT).key_up(Keys.ALT).perform()
        self.assertEqual(self.focused(), "bt1")
        # Alt as a modifier of another key is no Alt alone.
        ActionChains(self.driver).key_down(Keys.ALT).send_keys("x").key_up(Keys.ALT).perform()
        self.assertEqual(self.focused(), "bt1")
        self.press(Keys.F10, Keys.ARROW_RIGHT, Keys.ENTER, Keys.ARROW_RIGHT)
        self.assertEqual(self.focused(), "mOptionsSize4")
        self.press(Keys.ESCAPE)
        self.assertEqual(self.focused(), "mOptionsSize")
        self.press(Keys.ESCAPE)
        self.assertEqual(self.focused(), "bt1")
        self.assertEqual(self.js("return [...document.querySelectorAll('#mMenu .popup')]"
                                 ".every((p) => p.hidden)"), True)

    def test_enter_and_space_choose(self):
        # Difficulty > Level 1 with Enter: checked, and the focus back on Done.
        self.press(Keys.F10, Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ENTER,
                   Keys.ENTER)
        self.assertEqual(self.state()["checked"]["mOptionsLevel1"], True)
        self.assertEqual(self.focused(), "btDone")
        # Puzzle > New with Space: a new puzzle of Level 1.
        expected = test_web.reference(self.seed, "5:1")[1]
        self.press(Keys.F10, Keys.ARROW_DOWN, Keys.SPACE)
        self.assertEqual(self.puzzle(), expected)
        self.assertEqual(self.focused(), "btDone")
        # Help > About: the box, and the focus back on Done when it closes.
        self.press(Keys.F10, Keys.ARROW_LEFT, Keys.ARROW_UP, Keys.ENTER)
        self.assertEqual(self.box()["title"], 'About "Tallimo"')
        self.press(Keys.F10)
        self.assertEqual(self.focused(), "boxOk")
        self.close_box(Keys.ENTER)
        self.assertEqual(self.focused(), "btDone")

    def test_tab_leaves_the_bar_and_keeps_the_window_order(self):
        self.press(Keys.F10, Keys.ARROW_DOWN, Keys.TAB)
        self.assertEqual(self.focused(), "btDone")
        self.assertTrue(self.js("return document.querySelector('#mPuzzle + .popup').hidden"))
        self.press(Keys.TAB)
        self.assertEqual(self.focused(), "bt1")


class WrongTypes(browser.serve_web.Handler):
    """Serves the given files with the wrong content type."""
    wrong = ()

    def guess_type(self, path):
        if pathlib.Path(path).name in self.wrong:
            return "text/plain"
        return super().guess_type(path)


class StartFailures(Page, unittest.TestCase):
    """A page that cannot start says so, in words; one that can, plays."""

    def site_with(self, isolated=False, missing=(), wrong=()):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="tallimo-site-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copytree(test_web.ARGS.site, folder, dirs_exist_ok=True)
        for name in missing:
            (folder / name).unlink()
        site = browser.Site(folder, isolated)
        self.addCleanup(site.stop)
        handler = type("Wrong", (WrongTypes,), {"isolated": isolated, "wrong": tuple(wrong)})
        site.server.RequestHandlerClass = functools.partial(handler, directory=str(folder))
        return site.url

    def message(self):
        browser.wait_for(self.driver, "!document.getElementById('failed').hidden ||"
                         " (window.tallimoTest && tallimoTest.ready)")
        self.assertTrue(self.js("return document.getElementById('window').hidden"))
        failed = self.driver.find_element(By.ID, "failed")
        self.assertTrue(failed.is_displayed())
        return failed.text

    def without(self, name):
        """The page in a new browser whose pages lack the global `name`."""
        self.setUp()
        browser.require("devtools", self.driver)
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": f"delete self.{name};"})
        self.driver.get(self.site.url)

    def test_what_the_page_says(self):
        cases = [
            ("a missing wasm", dict(missing=["tallimo-st.wasm"]), "did not load"),
            ("a missing worker script", dict(missing=["worker.js"]), "did not load"),
            ("the game's script as text", dict(wrong=["tallimo-st.js"]), "did not load"),
        ]
        for name, site, words in cases:
            with self.subTest(name):
                self.driver.get(self.site_with(**site))
                text = self.message()
                self.assertIn("Tallimo cannot start", text)
                self.assertIn(words, text)
        for name, words in (("WebAssembly", "does not run WebAssembly"),
                            ("Worker", "does not run web workers")):
            with self.subTest("no " + name):
                self.without(name)
                self.assertIn(words, self.message())
                self.assertEqual(self.driver.title, "Tallimo")

    def test_a_page_that_can_start_plays(self):
        # A wasm served with another type still compiles (from its bytes); a threaded
        # build that does not load leaves the single-thread one, which plays.
        for name, isolated, site in (("wasm as text", False, dict(wrong=["tallimo-st.wasm"])),
                                     ("no threaded wasm", True, dict(missing=["tallimo-mt.wasm"]))):
            with self.subTest(name):
                browser.open_game(self.driver, self.site_with(isolated, **site), self.seed)
                self.assertFalse(self.js("return tallimoTest.threads"))
                self.assertEqual(self.puzzle(), test_web.reference(self.seed)[0])
                self.assertTrue(self.js("return document.getElementById('failed').hidden"))

    def test_scripts_off(self):
        browser.require("devtools", self.driver)
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        self.driver.get(self.site.url)
        self.assertEqual(self.driver.title, "Tallimo")
        notice = self.driver.find_element(By.CSS_SELECTOR, "noscript p, p.failed:not([hidden])")
        self.assertIn("JavaScript", notice.text)
        self.assertTrue(notice.is_displayed())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--reference", required=True)
    test_web.ARGS, rest = parser.parse_known_args()
    if not AXE.is_file():
        sys.exit(f"no axe-core in {AXE.parent}: run npm ci in tests/web")
    loader = unittest.TestLoader()
    module = sys.modules[__name__]
    suite = (loader.loadTestsFromNames(rest, module) if rest
             else loader.loadTestsFromModule(module))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
