"""The web edition from the keyboard alone, and what its live region says.

A whole puzzle is played with Tab, the arrows, Enter and F10 only, and the native game
(the reference program) is fed the same commands: the two must show the same. The
board is one tab stop after the buttons, a grid whose fields the arrows walk; the live
region says each change in the fields' own words, and nothing where nothing changed.
"""

import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import browser
import test_random_play
import test_web

SEED = 20240917


def luminance(rgb):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = map(channel, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


class Keyboard(test_web.ServedSite, test_web.Helpers, unittest.TestCase):
    def setUp(self):
        self.context = browser.launch(1200, 700)
        self.driver = self.context.__enter__()
        self.addCleanup(self.context.__exit__, None, None, None)
        browser.open_game(self.driver, self.site.url, SEED)
        self.played = []  # the commands, as the reference program takes them

    def press(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()
        browser.settle(self.driver)

    def tab_to(self, name):
        """Tab until `name` has the focus: the page's tab order must reach it."""
        for _ in range(14):
            if self.focused() == name:
                return
            self.press(Keys.TAB)
        self.fail(f"Tab never reaches {name}")

    def arrows_to(self, r, c):
        """From the board's field with the focus to field (r, c) by the arrows."""
        at = self.focused()
        row, column = int(at[-2]), int(at[-1])
        keys = ([Keys.ARROW_DOWN] * (r - row) + [Keys.ARROW_UP] * (row - r)
                + [Keys.ARROW_RIGHT] * (c - column) + [Keys.ARROW_LEFT] * (column - c))
        if keys:
            self.press(*keys)
        self.assertEqual(self.focused(), f"shGrid{r}{c}")

    def select(self, r, c):
        self.tab_to(self.board_stop())
        self.arrows_to(r, c)
        self.press(Keys.ENTER)
        self.played.append(f"laGrid{r}{c}")

    def board_stop(self):
        return self.js("return document.querySelector('#board [tabindex=\"0\"]').id")

    def button(self, name):
        self.tab_to(name)
        self.press(Keys.ENTER)
        self.played.append(name)

    def menu_keys(self, *names):
        """F10, then the arrows along the menus to the last of `names`, and Enter."""
        self.press(Keys.F10)
        for depth, name in enumerate(names):
            across = Keys.ARROW_RIGHT
            for _ in range(8):
                if self.focused() == name:
                    break
                self.press(across if depth == 0 else Keys.ARROW_DOWN)
            self.assertEqual(self.focused(), name)
            if depth < len(names) - 1:
                self.press(Keys.ARROW_DOWN if depth == 0 else Keys.ARROW_RIGHT)
        self.press(Keys.ENTER)
        self.played.append(names[-1])

    def test_a_whole_puzzle_by_the_keyboard_alone(self):
        self.assertEqual(self.focused(), "btDone")
        whites = self.white_fields(5)
        # Every white field a 1: a wrong answer, whose verdict lets Show on.
        for r, c in whites:
            self.select(r, c)
            self.assertEqual(self.js(f"return document.getElementById('shGrid{r}{c}')"
                                     ".getAttribute('aria-selected')"), "true")
            self.button("bt1")
        self.button("btDone")
        self.assertEqual(self.box()["text"], test_web.SORRY)
        self.close_box(Keys.ENTER)
        self.assertEqual(self.focused(), "bt1")  # Done is off: the next stop has it
        self.button("btShow")
        self.menu_keys("mOptions", "mOptionsSize", "mOptionsSize4")
        self.menu_keys("mPuzzle", "mPuzzleNew")
        # After the board, Tab goes round to Done; Home and End go to the row's ends.
        self.tab_to(self.board_stop())
        self.press(Keys.END)
        self.assertEqual(self.focused()[-1], "3")
        self.press(Keys.HOME)
        self.assertEqual(self.focused()[-1], "0")
        self.press(Keys.TAB)
        self.assertEqual(self.focused(), "btDone")

        got = dict(self.js(test_random_play.SHOWN), boxes=[])
        expected = test_random_play.native_play(SEED, [self.played])[-1]
        self.assertEqual([[b[0], b[1]] for b in expected.pop("boxes")],
                         [["Tallimo", test_web.SORRY]])
        self.assertEqual(got, dict(expected, boxes=[]))

    def strong_change(self, name, focus):
        """How many pixels around `name` the keyboard's focus (`focus()`) changes by 3:1
        or more, and the element's perimeter in pixels."""
        box = self.js(f"return document.getElementById('{name}').getBoundingClientRect().toJSON()")
        area = (box["left"] - 4, box["top"] - 4, box["width"] + 8, box["height"] + 8)
        # The picture before: two in a row that agree, as a screenshot may show an
        # earlier frame.
        before = None
        while True:
            browser.painted(self.driver)
            _, _, rows, _ = browser.screenshot(self.driver, *area)
            if rows == before:
                break
            before = rows
        focus()
        self.assertEqual(self.focused(), name)

        def count(width, height, rows):
            if len(rows) != len(before):
                return -1
            return sum(contrast(a, b) >= 3 for row_a, row_b in zip(before, rows)
                       for a, b in zip(row_a, row_b))

        perimeter = 2 * (box["width"] + box["height"])
        browser.wait_for_pixels(self.driver, *area, lambda *shot: (
            [] if count(*shot) >= perimeter else [f"{name}: {count(*shot)} pixels of 3:1"]))
        return perimeter

    def test_the_focus_shows_at_3_to_1_on_menus_buttons_and_fields(self):
        r, c = self.white_fields(5)[0]
        self.click_field(r, c)
        self.click("bt2")  # a lime field, where a white ring alone would not show
        self.js(f"document.getElementById('shGrid{r}{c}').focus({{preventScroll: true}});"
                "document.activeElement.blur();")
        cases = [
            ("bt1", lambda: self.tab_to("bt1")),
            (f"shGrid{r}{c}", lambda: (self.tab_to(self.board_stop()), self.arrows_to(r, c))),
            ("mPuzzle", lambda: self.press(Keys.F10)),
        ]
        for name, focus in cases:
            with self.subTest(control=name):
                self.js("document.activeElement.blur();")
                self.strong_change(name, focus)

    def test_the_live_region_says_what_changed(self):
        said = lambda: self.js("return tallimoTest.said.slice()")  # noqa: E731
        r, c = self.white_fields(5)[0]
        self.button("bt3")  # nothing selected: nothing changes, nothing is said
        self.assertEqual(said(), [])
        self.select(r, c)
        self.assertEqual(said(), [])  # the field itself says it is selected
        self.button("bt4")
        self.assertEqual(said(), [f"Row {r + 1}, column {c + 1}: 4"])
        self.assertEqual(self.js("return document.getElementById('said').textContent"),
                         f"Row {r + 1}, column {c + 1}: 4")
        self.button("btClearAll")
        self.button("btClearAll")  # an empty board again: nothing more
        self.menu_keys("mPuzzle", "mPuzzleNew")
        self.assertEqual(said()[1:], ["the board is cleared", "a new 5 \u00d7 5 puzzle"])
        self.assertEqual(self.js("return document.getElementById('said').getAttribute('role')"),
                         "status")


if __name__ == "__main__":
    raise SystemExit("run through test_web.py, which runs every test file of this folder")
