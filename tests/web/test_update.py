#!/usr/bin/env python3
"""A new version of the site deployed while players have it open, played through.

    test_web.py --site build-web/test-site --reference build/tests/web/tallimo_web_reference \
        ThreadedUpdates PlainUpdates Network

Each test serves a copy of the test site and deploys the next version into the same
folder, stamped as scripts/build-web stamps a build. Every script of a copy says which
version it is when it runs, in its own global and on a BroadcastChannel, so a page that
runs files of two versions shows, its game's worker, walkers and search threads
included. A new version must wait until no page of the old one is open: no tab
reloads or loses its board, and the next visit after every tab was closed runs it,
also offline, also where the host lets files be cached for ten minutes.
"""

import pathlib
import re
import runpy
import shutil
import tempfile
import unittest

import browser
import test_web
from test_web import Helpers

ROOT = pathlib.Path(__file__).resolve().parents[2]
stamp = runpy.run_path(str(ROOT / "scripts" / "stamp-web-site"))["stamp"]

CHANNEL = "tallimo-versions"
SEED = 7
# Every version mark a page and its workers sent, heard by a page of the site.
LISTEN = f"""window.heard = []; window.channel = new BroadcastChannel('{CHANNEL}');
    window.channel.onmessage = (event) => window.heard.push(event.data);"""
HEARD = "return window.heard;"
# The page's own: its modules' marks.
OWN = "return self.tallimoVersions || [];"
# The marks of the scripts `arguments[0]` as fetched now, as the page's workers load them.
LOADS = """return Promise.all(arguments[0].map(
    (file) => fetch(file).then((answer) => answer.text())))
    .then((texts) => texts.map((text) => JSON.parse(
        text.match(/version mark \\*\\/ .*const mark = (\\[[^\\]]*\\])/)[1].replaceAll("'", '"'))));"""
CACHES = "(async () => await caches.keys())()"
WAITING = """(async () => { const r = await navigator.serviceWorker.getRegistration();
    return !!(r && r.waiting && r.waiting.state === 'installed'); })()"""
# A look for a new version, once it has ended: whether a version then waits.
UPDATE_TRIED = """(async () => { const r = await navigator.serviceWorker.getRegistration();
    try { await r.update(); } catch (error) { /* a failed install may reject */ }
    while (r.installing)
      await new Promise((resolve) => setTimeout(resolve, 20));
    return r.waiting ? 'a version waits' : 'nothing waits'; })()"""
# What the tab's registration holds, for a failure's message.
REGISTRATION = """(async () => { const r = await navigator.serviceWorker.getRegistration();
    const state = (w) => w && w.state;
    return {installing: state(r.installing), waiting: state(r.waiting), active: state(r.active),
            controlled: navigator.serviceWorker.controller !== null}; })()"""
# Asked outside the site: the last version is the only one, and active.
TAKEN_OVER = """(async () => { const r = await navigator.serviceWorker.getRegistration('site/');
    return !!r && !r.installing && !r.waiting && !!r.active && r.active.state === 'activated' &&
        (await caches.keys()).length === 1; })()"""
CONTROLLED = """(async () => { const r = await navigator.serviceWorker.getRegistration();
    return navigator.serviceWorker.controller !== null && !!r && !!r.active &&
        r.active.state === 'activated'; })()"""


def mark(folder, version):
    """Every script of the site but the service worker tells `version` when it runs."""
    for script in sorted(folder.glob("*.js")):
        if script.name == "sw.js":
            continue
        text = script.read_text()
        text = text.split("\n;/* version mark */")[0]
        text += (f"\n;/* version mark */ (() => {{ const mark = ['{version}', '{script.name}'];"
                 " (self.tallimoVersions = self.tallimoVersions || []).push(mark);"
                 f" try {{ new BroadcastChannel('{CHANNEL}').postMessage(mark); }}"
                 " catch (error) { /* no channel: the global says */ } })();\n")
        script.write_text(text)


class Deployed:
    """A copy of the test site, served, whose next version is deployed on demand."""

    def __init__(self, test, isolated, cache_control):
        # The site in a folder of the server's, so that the server's own listing is a
        # page of the same origin that no version of the site controls.
        root = pathlib.Path(tempfile.mkdtemp(prefix="tallimo-site-"))
        test.addCleanup(shutil.rmtree, root, ignore_errors=True)
        self.folder = root / "site"
        shutil.copytree(test_web.ARGS.site, self.folder)
        mark(self.folder, "A")
        self.hashes = [stamp(self.folder)]
        self.version = re.search(r"^const kVersion = '([^']*)';$",
                                 (self.folder / "sw.js").read_text(), re.MULTILINE)[1]
        self.site = browser.Site(root, isolated, cache_control)
        self.url = self.site.url + "site/"
        self.outside = self.site.url
        self.running = True
        test.addCleanup(self.stop)

    def deploy(self, change=None):
        """The next version: another mark in every script, or `change` to the folder."""
        if change:
            change(self.folder)
        else:
            mark(self.folder, "B")
        self.hashes.append(stamp(self.folder))
        assert self.hashes[-1] != self.hashes[-2]

    def stop(self):
        if self.running:
            self.site.stop()
            self.running = False


class Updates(Helpers):
    """Deploys over a host that is `isolated` or not and sends `cache_control`."""

    isolated = True
    cache_control = "no-cache"

    def setUp(self):
        self.context = browser.launch(1200, 700)
        self.driver = self.context.__enter__()
        self.addCleanup(self.context.__exit__, None, None, None)
        self.deployed = Deployed(self, self.isolated, self.cache_control)
        self.url = self.deployed.url
        self.threads = self.isolated and not browser.lacks("shared-memory", self.driver)

    def cache_name(self, version=-1):
        build = "mt" if self.threads else "st"
        return f"tallimo-{self.deployed.version}-{self.deployed.hashes[version]}-{build}"

    def kept(self):
        return sorted(self.js(f"return {CACHES};"))

    def open(self, seed=SEED):
        browser.open_game(self.driver, self.url, seed)
        self.js("window.notReloaded = true;")
        return self.driver.current_window_handle

    def visit(self):
        """The first visit: the game opened, its version kept and in charge."""
        handle = self.open()
        browser.wait_for(self.driver, CONTROLLED)
        self.assertEqual(self.js("return tallimoTest.threads"), self.threads)
        self.assertEqual(self.kept(), [self.cache_name()])
        return handle

    def tab(self, seed=SEED):
        """A new tab with the game open in it: its handle."""
        self.driver.switch_to.new_window("window")
        return self.open(seed)

    def on(self, handle):
        self.driver.switch_to.window(handle)

    def close_every_tab(self):
        """Every tab of the site closed, until the new version has taken over; then a
        tab of the same origin outside the site stays for the next visit."""
        game_tabs = self.driver.window_handles
        self.driver.switch_to.new_window("window")
        outside = self.driver.current_window_handle
        for handle in game_tabs:
            self.on(handle)
            self.driver.close()
        self.on(outside)
        # A closed tab's page goes a moment after its window, later on a busy machine.
        self.driver.get(self.deployed.outside)
        browser.wait_for(self.driver, TAKEN_OVER)

    def versions(self):
        """The versions of this page's own scripts, and of the scripts it would load now:
        the page's modules and the game's worker, and the scripts of its build."""
        builds = {True: ["tallimo-mt.js", "tallimo-mt.worker.js"],
                  False: ["tallimo-st.js", "search.js", "tallimo-walk.js"]}
        common = [path.name for path in sorted(self.deployed.folder.glob("*.js"))
                  if path.name != "sw.js" and path.name not in builds[True] + builds[False]]
        marks = self.js(OWN) + self.js(LOADS, [*common, *builds[self.threads]])
        return {version for version, _ in marks}

    def play_a_little(self):
        """A number written and a field selected: the state afterwards."""
        r, c = self.white_fields(5)[0]
        self.click_field(r, c)
        self.click("bt2")
        self.click_field(*self.white_fields(5)[0])
        return self.state()

    def new(self, size):
        self.menu("mOptions", "mOptionsSize", f"mOptionsSize{size}")
        self.menu("mPuzzle", "mPuzzleNew")

    def next_visit_runs_the_new_version(self):
        self.open()
        self.assertEqual(self.versions(), {"B"})
        browser.wait_for(self.driver, CONTROLLED)
        self.assertEqual(self.kept(), [self.cache_name()])

    def new_gives(self, size, expected):
        self.new(size)
        self.assertEqual(self.puzzle(), expected)


class Deploys(Updates):
    """A deploy played through: tabs open across it, and offline after it."""

    def check_tabs_during_a_deploy(self, right_after_the_first_board):
        listener = self.visit()
        self.js(LISTEN)
        mid_game = self.tab()
        played = self.play_a_little()
        # A returning player's board, not touched yet.
        untouched = self.tab(SEED + 1)
        news = ["5:2"]
        if not right_after_the_first_board:
            self.new_gives(5, test_web.reference(SEED + 1, "5:2")[1])
            news = ["5:2", "5:2"]
        fresh = self.state()
        # Right after the first board: the threaded build's search threads and the
        # walkers are still to load.
        self.deployed.deploy()
        opened_after = self.tab()
        # This navigation finds the new version, which installs and waits.
        browser.wait_for(self.driver, WAITING)
        self.assertEqual(self.kept(), sorted([self.cache_name(0), self.cache_name(1)]),
                         f"{self.cache_name(0)} before, {self.cache_name(1)} after the deploy;"
                         f" {self.js(f'return {REGISTRATION};')}")
        for handle, state in ((mid_game, played), (untouched, fresh)):
            self.on(handle)
            self.assertTrue(self.js("return window.notReloaded === true"))
            self.assertEqual(self.state(), state)
        # Each tab plays on with the version it began with, New's search included (at
        # 5 x 5, which four pages' searches at once can run on a busy machine too).
        after_new = test_web.reference(SEED, "5:2")[1]
        for handle, expected in ((mid_game, after_new),
                                 (untouched, test_web.reference(SEED + 1, *news)[-1]),
                                 (opened_after, after_new), (listener, after_new)):
            self.on(handle)
            self.new_gives(5, expected)
            self.assertTrue(self.js("return window.notReloaded === true"))
            self.assertEqual(self.versions(), {"A"})
        # The new version still waits.
        self.assertTrue(self.js(f"return {WAITING};"))
        self.on(listener)
        heard = self.js(HEARD)
        # The other tabs' game workers, walkers and threads, all of the first version.
        self.assertIn(["A", "worker.js"], heard)
        self.assertEqual({version for version, _ in heard}, {"A"}, heard)

        self.close_every_tab()
        self.next_visit_runs_the_new_version()
        self.assertEqual(self.puzzle(), test_web.reference(SEED)[0])

    def test_deploy_right_after_the_first_board(self):
        self.check_tabs_during_a_deploy(True)

    def test_deploy_later(self):
        self.check_tabs_during_a_deploy(False)

    def test_offline_after_an_update(self):
        self.visit()
        self.deployed.deploy()
        self.driver.get("about:blank")
        # The returning player's visit finds the new version.
        self.open()
        browser.wait_for(self.driver, WAITING)
        self.close_every_tab()
        self.deployed.stop()
        self.next_visit_runs_the_new_version()
        self.assertEqual(self.js("return tallimoTest.threads"), self.threads)
        self.assertEqual(self.puzzle(), test_web.reference(SEED)[0])
        played = self.play_a_little()
        self.assertIn("2", [f["text"] for f in played["fields"]])
        self.new_gives(6, test_web.reference(SEED, "6:2")[1])


class ThreadedUpdates(Deploys, unittest.TestCase):
    isolated = True


class PlainUpdates(Deploys, unittest.TestCase):
    isolated = False


class ThreadedUpdatesCachedTenMinutes(Deploys, unittest.TestCase):
    isolated = True
    cache_control = "max-age=600"


class PlainUpdatesCachedTenMinutes(Deploys, unittest.TestCase):
    isolated = False
    cache_control = "max-age=600"


class Network(Updates, unittest.TestCase):
    """What the service worker answers when the network fails, and what makes a version."""

    def test_a_failing_network_never_shows_the_browsers_error_page(self):
        self.visit()
        self.deployed.stop()
        # Every place of the site, with or without a query, is the kept page.
        for place in ("", "index.html", "elsewhere", "index.html?x=1&"):
            with self.subTest(place=place):
                self.driver.get(f"{self.url}{place}{'&' if '?' in place else '?'}test&seed={SEED}")
                browser.wait_for(self.driver, "window.tallimoTest && window.tallimoTest.ready === true")
                self.assertFalse(self.js("return document.getElementById('window').hidden"))

    def test_a_version_that_cannot_be_kept_whole_leaves_the_old_one_in_charge(self):
        self.visit()
        page = self.deployed.folder / "main.js"
        first = page.read_bytes()
        self.deployed.deploy()
        second = page.read_bytes()
        # Deployed but for one file, which is still the version before's.
        page.write_bytes(first)
        self.driver.get("about:blank")
        self.open()
        self.assertEqual(browser.wait_for(self.driver, UPDATE_TRIED), "nothing waits")
        self.assertEqual(self.kept(), [self.cache_name(0)])
        self.assertEqual(self.versions(), {"A"})
        self.play_a_little()
        # The deploy finished: the next look finds the new version whole.
        page.write_bytes(second)
        self.assertEqual(browser.wait_for(self.driver, UPDATE_TRIED), "a version waits")
        self.assertEqual(self.kept(), sorted([self.cache_name(0), self.cache_name(1)]))

    def test_a_change_to_the_service_worker_alone_is_a_new_version(self):
        self.visit()

        def change(folder):
            worker = folder / "sw.js"
            worker.write_text(worker.read_text() + "// The next version.\n")

        self.deployed.deploy(change)
        self.driver.get("about:blank")
        self.open()
        browser.wait_for(self.driver, WAITING)
        self.close_every_tab()
        self.open()
        browser.wait_for(self.driver, CONTROLLED)
        self.assertEqual(self.kept(), [self.cache_name()])


if __name__ == "__main__":
    raise SystemExit("run through test_web.py, which runs every test file of this folder")
