"""Random play: a few thousand clicks over the fields, the buttons and the menu items,
drawn from one seed, played in the page with the pointer and by the native game (the
reference program fed the same clicks), with what the window shows compared after
every chain of clicks and every menu item or Done: nothing may be lost or come out
different.

Each run prints its seed; TALLIMO_RANDOM_PLAY_SEED replays one, and
TALLIMO_RANDOM_PLAY_EVENTS sets how many clicks a run makes.
"""

import json
import os
import random
import subprocess
import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import browser
import test_web

FIELDS = [f"laGrid{r}{c}" for r in range(6) for c in range(6)]
BUTTONS = ["bt1", "bt2", "bt3", "bt4", "btClear", "btClearAll", "btShow", "btDone"]
# The menu items a click can reach, by the menus it opens on its way. Exit and the
# website leave the page, so they are not played here.
MENU = {
    "mPuzzleNew": ("mPuzzle", "mPuzzleNew"),
    "mOptionsSize4": ("mOptions", "mOptionsSize", "mOptionsSize4"),
    "mOptionsSize5": ("mOptions", "mOptionsSize", "mOptionsSize5"),
    "mOptionsSize6": ("mOptions", "mOptionsSize", "mOptionsSize6"),
    "mOptionsLevel1": ("mOptions", "mOptionsLevel", "mOptionsLevel1"),
    "mOptionsLevel2": ("mOptions", "mOptionsLevel", "mOptionsLevel2"),
    "mHelpAbout": ("mHelp", "mHelpAbout"),
    "mHelpCopyright": ("mHelp", "mHelpCopyright"),
}
# Mostly the game's own play, fields and numbers; now and then a command that ends
# or changes the game, so that every state is reached many times in a run.
WEIGHTS = ([(name, 1.2) for name in FIELDS]
           + [(name, 7) for name in BUTTONS[:4]]
           + [("btClear", 5), ("btClearAll", 1.5), ("btShow", 2), ("btDone", 2.5)]
           + [(name, 1) for name in MENU if name.startswith("mOptions")]
           + [("mPuzzleNew", 1.5), ("mHelpAbout", 0.3), ("mHelpCopyright", 0.3)])
BOX_CLOSERS = ("boxOk", Keys.ENTER, Keys.SPACE, Keys.ESCAPE)

# What the window shows, read from the page's elements in the reference's form.
SHOWN = """
const hex = (css) => '#' + css.match(/\\d+/g).slice(0, 3)
  .map((n) => Number(n).toString(16).padStart(2, '0')).join('');
const shown = (node) => getComputedStyle(node).display !== 'none';
const fields = [];
for (let r = 0; r < 6; ++r) {
  for (let c = 0; c < 6; ++c) {
    const shape = document.getElementById(`shGrid${r}${c}`);
    const caption = document.getElementById(`laGrid${r}${c}`);
    fields.push([shown(shape), hex(getComputedStyle(shape).backgroundColor), shown(caption),
                 caption.textContent, hex(getComputedStyle(caption).color)]);
  }
}
const enabled = {}, checked = {};
for (const button of document.querySelectorAll('button.button'))
  enabled[button.id] = !button.disabled;
for (const item of document.querySelectorAll('[role=menuitemcheckbox]'))
  checked[item.id] = item.getAttribute('aria-checked') === 'true';
return {fields, enabled, checked};
"""


def draw_events(rng, count):
    names, weights = zip(*WEIGHTS)
    return rng.choices(names, weights, k=count)


def segments(events):
    """The clicks cut where the page must wait for an answer before the next: after
    a chain of field and button clicks, which switch nothing that a later click of
    the chain depends on, and after each menu item and Done, which may open a box,
    switch the commands or start a new game."""
    chain = []
    for name in events:
        if name in MENU or name == "btDone":
            if chain:
                yield chain
                chain = []
            yield [name]
        else:
            chain.append(name)
    if chain:
        yield chain


def native_play(seed, parts):
    """What the native game shows after each part of the clicks."""
    lines = []
    for part in parts:
        lines += part + ["="]
    output = subprocess.run([test_web.ARGS.reference, "--play", str(seed)],
                            input="\n".join(lines) + "\n", check=True, capture_output=True,
                            text=True).stdout
    shown = [json.loads(line) for line in output.splitlines()]
    for state in shown:  # a box shows a line break as the page writes it
        state["boxes"] = [[title, text.replace("\r\n", "\n")] for title, text in state["boxes"]]
    return shown


class RandomPlay(test_web.ServedSite, test_web.Helpers, unittest.TestCase):
    def setUp(self):
        setting = os.environ.get("TALLIMO_RANDOM_PLAY_SEED")
        self.seed = int(setting) if setting else random.SystemRandom().randrange(10**9)
        print(f"random play: seed {self.seed} (TALLIMO_RANDOM_PLAY_SEED={self.seed} replays it)",
              file=sys.stderr)
        self.context = browser.launch(1200, 700)
        self.driver = self.context.__enter__()
        self.addCleanup(self.context.__exit__, None, None, None)
        browser.open_game(self.driver, self.site.url, self.seed)
        # The desktop window does not move: every click's place is read once, a
        # field's at its caption's designed place, shown or not.
        self.places = self.js("""const out = {};
            for (const name of arguments[0]) {
              const box = document.getElementById(name).getBoundingClientRect();
              out[name] = [box.left + box.width / 2, box.top + box.height / 2];
            }
            const client = document.getElementById('client').getBoundingClientRect();
            for (const [name, [left, top, width, height]] of Object.entries(arguments[1]))
              out[name] = [client.left + left + width / 2, client.top + top + height / 2];
            return out;""", BUTTONS, {name: test_web.DESIGN[name][0] for name in FIELDS})

    def test_random_clicks_show_what_the_native_game_shows(self):
        rng = random.Random(self.seed)
        count = int(os.environ.get("TALLIMO_RANDOM_PLAY_EVENTS", 2000))
        parts = list(segments(draw_events(rng, count)))
        expected = native_play(self.seed, parts)
        self.assertEqual(len(expected), len(parts))
        start, done = time.monotonic(), 0
        for part, want in zip(parts, expected):
            boxes = self.play(part, rng)
            done += len(part)
            got = dict(self.js(SHOWN), boxes=boxes)
            if got != want:
                self.fail(f"seed {self.seed}: after click {done} the page differs from the"
                          f" native game; the last clicks were {part}\n"
                          + self.difference(got, want))
        print(f"random play: {count} clicks in {time.monotonic() - start:.0f} s", file=sys.stderr)

    def play(self, part, rng):
        """Plays one part with the pointer; the boxes it showed, as [title, text]."""
        name = part[0]
        if name in MENU:
            self.menu(*MENU[name])
        elif name == "btDone":
            self.click_at(name)
        else:
            chain = ActionChains(self.driver, duration=0)
            for name in part:
                chain.w3c_actions.pointer_action.move_to_location(*self.places[name]).click()
            chain.perform()
            browser.settle(self.driver)
            return []
        box = self.box()
        if not box:
            return []
        self.close_box(rng.choice(BOX_CLOSERS))
        return [[box["title"], box["text"]]]

    def click_at(self, name):
        chain = ActionChains(self.driver, duration=0)
        chain.w3c_actions.pointer_action.move_to_location(*self.places[name]).click()
        chain.perform()
        browser.settle(self.driver)

    def close_box(self, closer):
        super().close_box(None if closer == "boxOk" else closer)

    @staticmethod
    def difference(got, want):
        lines = []
        for index, (a, b) in enumerate(zip(got["fields"], want["fields"])):
            if a != b:
                lines.append(f"  laGrid{index // 6}{index % 6}: page {a}, native {b}")
        for key in ("enabled", "checked", "boxes"):
            if got[key] != want[key]:
                lines.append(f"  {key}: page {got[key]}, native {want[key]}")
        return "\n".join(lines)


if __name__ == "__main__":
    raise SystemExit("run through test_web.py, which runs every test file of this folder")
