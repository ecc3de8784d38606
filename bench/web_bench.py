#!/usr/bin/env python3
"""New per size and N in headless Chromium, beside the native benchmark.

    web_bench.py --site build-web/site --native build/bench/tallimo_bench

Runs, in one go, the native tallimo_bench (New on every core, and the single-thread
generator), then the same puzzles (same seed and counts) in the page's worker: the
threaded build on a cross-origin isolated page and the single-thread build on a page
without isolation. The three take turns for --rounds rounds (3 unless told), so that
a change in the machine's load falls on all of them; the table gives the medians.
Also prints what the threaded page transfers, gzipped, and when
it first paints and when its board is playable, on loopback. Exits non-zero if a run fails.
"""

import argparse
import gzip
import json
import os
import pathlib
import statistics
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
import browser  # noqa: E402

SEED = 20240611  # the native benchmark's
RUNS = [(4, 2, 100000), (4, 3, 20000), (5, 2, 20000), (5, 3, 1000), (5, 4, 100), (6, 2, 5000),
        (6, 3, 100), (6, 4, 40)]
THREADED_PAGE = ["index.html", "tallimo.css", "page.js", "worker.js", "tallimo-mt.js",
                 "tallimo-mt.wasm", "tallimo-mt.worker.js", "manifest.webmanifest", "sw.js",
                 "icons/tallimo-32.png"]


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


def web(site_folder, isolated):
    site = browser.Site(site_folder, isolated)
    try:
        with browser.chromium() as driver:
            driver.set_script_timeout(900)
            browser.open_game(driver, site.url)
            assert driver.execute_script("return tallimoTest.threads") == isolated
            paint = driver.execute_script(
                "return performance.getEntriesByName('first-paint')[0]?.startTime")
            ready = driver.execute_script("return tallimoTest.readyAt")
            workers = driver.execute_script("return tallimoTest.workers")
            times = {}
            for size, numbers, puzzles in RUNS:
                result = driver.execute_script(
                    "return tallimoTest.bench(arguments[0], arguments[1], arguments[2], arguments[3])",
                    size, numbers, puzzles, SEED)
                times[(size, numbers)] = result["ms"] / puzzles
            return times, paint, ready, workers
    finally:
        site.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    load = os.getloadavg()[0]
    print(f"load average before: {load:.1f} on {os.cpu_count()} cores", flush=True)
    rounds = []
    for round_ in range(args.rounds):
        rounds.append((native(args.native), web(site, True), web(site, False)))
        print(f"round {round_ + 1} of {args.rounds} done, load average "
              f"{os.getloadavg()[0]:.1f}", flush=True)

    def median(pick):
        values = [pick(r) for r in rounds if pick(r) is not None]
        return statistics.median(values) if values else float("nan")

    mine = {key: median(lambda r, key=key: r[0][key]) for key in rounds[0][0]}
    threaded = {key: median(lambda r, key=key: r[1][0][key]) for key in rounds[0][1][0]}
    single = {key: median(lambda r, key=key: r[2][0][key]) for key in rounds[0][2][0]}
    paint_mt, ready_mt = median(lambda r: r[1][1]), median(lambda r: r[1][2])
    paint_st, ready_st = median(lambda r: r[2][1]), median(lambda r: r[2][2])
    workers = rounds[0][1][3]

    print(f"\nNew, ms per puzzle, medians of {args.rounds} rounds (same seed and puzzles; "
          f"{workers} workers on the isolated page)")
    print("| size | N | native, 1 thread | wasm, 1 thread | ratio | native, all cores "
          "| wasm, threads | ratio |")
    print("|---|---|---|---|---|---|---|---|")
    for size, numbers, _ in RUNS:
        one, wide = mine[("BM_GeneratePuzzle", size, numbers)], mine[("BM_NewPuzzle", size, numbers)]
        st, mt = single[(size, numbers)], threaded[(size, numbers)]
        print(f"| {size} × {size} | {numbers} | {one:.3f} | {st:.3f} | {st / one:.2f} | "
              f"{wide:.3f} | {mt:.3f} | {mt / wide:.2f} |")
    total = sum(len(gzip.compress((site / name).read_bytes(), 9)) for name in THREADED_PAGE)
    print(f"\nThreaded page, gzipped: {total / 1024:.1f} KB ({', '.join(THREADED_PAGE)})")
    for name, paint, ready in (("threaded", paint_mt, ready_mt), ("single-thread", paint_st, ready_st)):
        print(f"{name} page (medians): first paint {paint:.0f} ms, playable board {ready:.0f} ms "
              "after navigation")
    print(f"load average after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
