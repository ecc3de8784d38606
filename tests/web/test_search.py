#!/usr/bin/env python3
"""New's search over plain workers, on a page without shared memory.

    test_search.py --site build-web/test-site --reference build/tests/web/tallimo_web_reference

The page without cross-origin isolation hands New's chunks to plain Web Workers (the
walkers) by messages. Its puzzles must be the native generator's for the same seed,
draw for draw, also when walkers are killed or never start; and no New may wait for
a walker that does not answer. The site that ships must carry none of the tests' hooks.
"""

import argparse
import json
import pathlib
import subprocess
import sys
import unittest

import browser
import test_web

SEED = 20250105
# Every size and level twice, then the largest again: for SEED the News draw every
# (size, N) that the levels use (checked below, so a change of seed cannot hide one).
OPTIONS = ["4:1", "4:2", "5:1", "5:2", "6:1", "6:2"] * 2 + ["6:2"] * 4
CASES = {(4, 2), (4, 3), (5, 2), (5, 3), (5, 4), (6, 2), (6, 3), (6, 4)}


def reference(*args):
    output = subprocess.run([test_web.ARGS.reference, *map(str, args)], check=True,
                            capture_output=True, text=True).stdout
    return json.loads(output)


class PlainSearch(test_web.ServedSite, unittest.TestCase):
    isolated = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.expected = reference(SEED, *OPTIONS)

    def setUp(self):
        self.context = browser.launch(1200, 700)
        self.driver = self.context.__enter__()
        browser.open_game(self.driver, self.site.url, SEED)
        self.assertFalse(self.js("return tallimoTest.threads"))

    def tearDown(self):
        self.context.__exit__(None, None, None)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def walkers(self, script="tallimoTest.walkers()"):
        self.driver.set_script_timeout(browser.PATIENCE)
        return self.driver.execute_async_script(
            f"const done = arguments[arguments.length - 1]; {script}.then(done);")

    def choose_and_new(self, option):
        size, level = option.split(":")
        for command in (f"Size{size}", f"Level{level}", "New"):
            self.walkers(f"tallimoTest.command('{command}')")

    def puzzles(self):
        """The first board's puzzle, then the one of each New over OPTIONS."""
        seen = [self.walkers("tallimoTest.aPuzzle()")]
        self.cases = set()
        for option in OPTIONS:
            self.choose_and_new(option)
            seen.append(self.walkers("tallimoTest.aPuzzle()"))
            # N numbers to write in each row: the white fields.
            size, fields = len(seen[-1]), browser.state(self.driver)["fields"]
            whites = sum(fields[r * 6 + c]["fill"] == "#ffffff"
                         for r in range(size) for c in range(size))
            self.cases.add((size, whites // size))
        return seen

    def test_puzzles_are_the_native_generators_for_every_size_and_n(self):
        started = self.walkers()
        self.assertGreaterEqual(started["ready"], 1, started)
        self.assertEqual(started["failed"], 0)
        self.assertEqual(self.puzzles(), self.expected)
        self.assertEqual(self.cases, CASES)
        # The walkers' records were taken, not only the game's own walk.
        self.assertGreater(self.walkers()["counts"]["walked"], 0)

    def test_walkers_killed_or_never_started_change_nothing(self):
        ready = self.walkers()["ready"]
        # Half the walkers killed (they take chunks and never answer), two that fail
        # to start.
        started = self.walkers(f"tallimoTest.breakWalkers({ready // 2}, 2)")
        self.assertEqual(started["failed"], 2)
        self.assertEqual(self.puzzles(), self.expected)

    def test_new_with_every_walker_killed_is_the_same_new(self):
        ready = self.walkers()["ready"]
        self.walkers(f"tallimoTest.breakWalkers({ready}, 0)")
        self.assertEqual(self.puzzles(), self.expected)


class ShippedSite(unittest.TestCase):
    """The site that make web builds, beside the test site: without the hooks."""

    def setUp(self):
        self.folder = pathlib.Path(test_web.ARGS.site).parent / "site"

    def test_no_test_hooks_ship(self):
        test_site = pathlib.Path(test_web.ARGS.site)
        hooks = ["test-hooks.js", "test-worker.js"]
        for name in hooks:
            self.assertTrue((test_site / name).is_file(), name)
            self.assertFalse((self.folder / name).exists(), name)
        # Nothing that ships names a hook or answers one.
        for path in self.folder.rglob("*"):
            if path.suffix in (".js", ".html", ".css", ".webmanifest"):
                text = path.read_text()
                for hook in [*hooks, "tallimoTest", "?test", "'puzzle'", "'bench'",
                             "breakWalkers"]:
                    self.assertNotIn(hook, text, path.name)
        for name in ("tallimo-st.wasm", "tallimo-mt.wasm"):
            text = (self.folder / name).read_bytes()
            for hook in ("aPuzzle", "bench", "TBenchFill"):
                self.assertNotIn(hook.encode(), text, name)
        # The test site's page and workers run the very scripts that ship; its page
        # only loads the hooks besides.
        for path in self.folder.glob("*.js"):
            if path.name != "sw.js" and not path.name.startswith("tallimo-"):
                self.assertEqual((test_site / path.name).read_bytes(), path.read_bytes(),
                                 path.name)
        hooked = (test_site / "index.html").read_text()
        hook = '<script type="module" src="test-hooks.js"></script>\n'
        self.assertIn(hook, hooked)
        self.assertEqual(hooked.replace(hook, ""), (self.folder / "index.html").read_text())

    def test_page_opened_with_test_has_no_hook(self):
        site = browser.Site(self.folder, isolated=False)
        try:
            with browser.launch() as driver:
                driver.get(site.url + f"?test&seed={SEED}")
                browser.wait_for(driver, "!document.getElementById('window').hidden")
                self.assertIsNone(driver.execute_script("return window.tallimoTest"))
        finally:
            site.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--reference", required=True)
    test_web.ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
