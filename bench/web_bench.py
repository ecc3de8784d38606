#!/usr/bin/env python3
"""New per size and N in headless Chromium, beside the native benchmark.

    web_bench.py --site build-web/test-site --native build/bench/tallimo_bench

Runs, in one go, the native tallimo_bench (New on every core, and the single-thread
generator), then the same puzzles (same seed and counts) in the page's worker: the
threaded build on a cross-origin isolated page; on a page without isolation, the
single-thread build alone and New's search over plain workers. They take turns for
--rounds rounds (3 unless told), so that a change in the machine's load falls on all
of them; the tables give the medians. Then New at 6 x 6, Level 2 as the player sees it
(the command to the board drawn), over the same seeded puzzles on the isolated page,
the plain page and an isolated page searching over plain workers. Also prints what
each page of the site that ships (--shipped, beside --site unless told) transfers,
gzipped, and when the pages first paint, on loopback. Exits non-zero if a run fails.
"""

import argparse
import gzip
import json
import os
import pathlib
import re
import statistics
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
import browser  # noqa: E402

SEED = 20240611  # the native benchmark's
RUNS = [(4, 2, 100000), (4, 3, 20000), (5, 2, 20000), (5, 3, 1000), (5, 4, 100), (6, 2, 5000),
        (6, 3, 100), (6, 4, 40)]
# Besides the page's modules, which its index.html preloads (page_modules).
PAGE = ["index.html", "tallimo.css", "worker.js", "manifest.webmanifest", "sw.js",
        "icons/tallimo-32.png"]
THREADED_PAGE = PAGE + ["tallimo-mt.js", "tallimo-mt.wasm", "tallimo-mt.worker.js"]
PLAIN_PAGE = PAGE + ["tallimo-st.js", "tallimo-st.wasm", "search.js",
                     "tallimo-walk.js", "tallimo-walk.wasm"]
NEWS = 30  # at 6 x 6, Level 2
NEW_SEED = 20250105

# (query, isolated, benchmark runs over the walkers)
PAGES = {"threaded": ("", True), "plain": ("", False), "isolated, plain workers": ("&plain", True)}


def page_modules(site):
    return re.findall(r'<link rel="modulepreload" href="([^"]+)">',
                      (site / "index.html").read_text())


def native(program):
    output = subprocess.run(
        [program, "--benchmark_filter=^BM_(NewPuzzle|GeneratePuzzle)/[0-9]+/[0-9]+/",
         "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    times = {}
    for run in json.loads(output)["benchmarks"]:
        family, size, numbers = run["name"].split("/")[:3]
        scale = {"ms": 1, "us": 1e-3, "ns": 1e-6}[run["time_unit"]]
        times[(family, int(size), int(numbers))] = run["real_time"] * scale
    return times


def page(driver, site, query, seed):
    driver.get(f"{site.url}?test&seed={seed}{query}")
    browser.wait_for(driver, "window.tallimoTest && window.tallimoTest.ready === true")


def web(site_folder, name):
    """One page's run: its paint, its puzzles' search times, and its News."""
    query, isolated = PAGES[name]
    site = browser.Site(site_folder, isolated)
    try:
        with browser.chromium() as driver:
            driver.set_script_timeout(900)
            page(driver, site, query, NEW_SEED)
            threads = driver.execute_script("return tallimoTest.threads")
            assert threads == (name == "threaded"), (name, threads)
            browser.wait_for(
                driver, "performance.getEntriesByName('first-contentful-paint').length > 0")
            paint = driver.execute_script(
                "return performance.getEntriesByName('first-contentful-paint')[0]?.startTime")
            ready = driver.execute_script("return tallimoTest.readyAt")
            walkers = driver.execute_async_script(
                "tallimoTest.walkers().then(arguments[arguments.length - 1]);")["ready"]
            news = driver.execute_async_script("""const done = arguments[arguments.length - 1];
                (async () => {
                  await tallimoTest.command('Size6');
                  await tallimoTest.command('Level2');
                  const times = [];
                  for (let k = 0; k < arguments[0]; ++k) {
                    const start = performance.now();
                    await tallimoTest.command('New');
                    times.push(performance.now() - start);
                  }
                  done(times);
                })();""", NEWS)
            times = {}
            modes = [False] if threads else [False, True]
            for size, numbers, puzzles in RUNS:
                for over_walkers in modes:
                    result = driver.execute_async_script(
                        "tallimoTest.bench(...arguments).then(arguments[arguments.length - 1]);",
                        size, numbers, puzzles, SEED, over_walkers)
                    times[(size, numbers, over_walkers)] = result["ms"] / puzzles
            workers = driver.execute_script("return tallimoTest.workers")
            return {"times": times, "paint": paint, "ready": ready, "news": news,
                    "workers": workers if threads else walkers}
    finally:
        site.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--shipped", help="the site that ships (default: beside --site)")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    load = os.getloadavg()[0]
    print(f"load average before: {load:.1f} on {os.cpu_count()} cores", flush=True)
    shipped = pathlib.Path(args.shipped) if args.shipped else site.parent / "site"
    rounds = []
    for round_ in range(args.rounds):
        runs = {"native": native(args.native)}
        for name in PAGES:
            runs[name] = web(site, name)
        rounds.append(runs)
        print(f"round {round_ + 1} of {args.rounds} done, load average "
              f"{os.getloadavg()[0]:.1f}", flush=True)

    def median(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else float("nan")

    mine = {key: median(r["native"][key] for r in rounds) for key in rounds[0]["native"]}
    times = {name: {key: median(r[name]["times"][key] for r in rounds)
                    for key in rounds[0][name]["times"]} for name in PAGES}
    workers = {name: rounds[0][name]["workers"] for name in PAGES}

    print(f"\nNew's search, ms per puzzle, medians of {args.rounds} rounds (same seed and "
          f"puzzles; {workers['threaded']} threads on the isolated page, {workers['plain']} "
          "plain workers on the plain page)")
    print("| size | N | native, 1 thread | wasm, 1 thread | native, all cores | wasm, threads "
          "| wasm, plain workers | plain workers / 1 thread | plain workers / threads |")
    print("|---|---|---|---|---|---|---|---|---|")
    for size, numbers, _ in RUNS:
        one, wide = mine[("BM_GeneratePuzzle", size, numbers)], mine[("BM_NewPuzzle", size, numbers)]
        st, mt = times["plain"][(size, numbers, False)], times["threaded"][(size, numbers, False)]
        plain = times["plain"][(size, numbers, True)]
        print(f"| {size} × {size} | {numbers} | {one:.3f} | {st:.3f} | {wide:.3f} | {mt:.3f} | "
              f"{plain:.3f} | {plain / st:.2f} | {plain / mt:.2f} |")

    print(f"\nNew at 6 × 6, Level 2 from the command to the board drawn, ms: {NEWS} News over the "
          f"same seeded puzzles, {args.rounds} rounds")
    print("| page | mean | median | max |")
    print("|---|---|---|---|")
    for name in PAGES:
        news = [t for r in rounds for t in r[name]["news"]]
        print(f"| {name} | {statistics.mean(news):.1f} | {statistics.median(news):.1f} | "
              f"{max(news):.1f} |")

    print("\nThe site that ships, gzipped:")
    for name, files in (("threaded page", THREADED_PAGE), ("plain page", PLAIN_PAGE)):
        files = files + page_modules(shipped)
        total = sum(len(gzip.compress((shipped / f).read_bytes(), 9)) for f in files)
        print(f"  {name}: {total / 1024:.1f} KB ({', '.join(files)})")
    print("\nFirst contentful paint and playable board, ms after navigation, medians of rounds:")
    for name in PAGES:
        paint = median(r[name]["paint"] for r in rounds)
        ready = median(r[name]["ready"] for r in rounds)
        turns = ", ".join(f"{r[name]['paint']:.0f}" for r in rounds if r[name]["paint"])
        print(f"  {name}: first contentful paint {paint:.0f} ({turns}), playable {ready:.0f}")
    print(f"load average after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
