#!/usr/bin/env python3
# The batch's extraction as a whole process against pandas.read_html.
#
#   bench/compare_pandas.py [--cli build/tessellan-cli] [--runs N] [PAGE...]
#
# For each page: `tessellan-cli extract PAGE` timed as a whole process (start,
# reading, parsing, extraction, output, exit), with hyperfine -N where it is
# installed, else with a loop of fork and exec; then pandas.read_html(flavor
# "lxml") on the same bytes in this (warm) interpreter, the call only, after
# one untimed call. Both are the best of N runs (the mean is printed beside),
# and the ratio is pandas' time over ours. Without pages it reads the largest
# real race card beside the repository (../shared/realpages), else a made-up
# page of the tests.
#
# pandas is skipped with a message where python3-pandas or python3-lxml is
# missing (apt-get install python3-pandas python3-lxml; not part of the set-up:
# CI does not run this script). Run it on a quiet machine: it prints figures
# and checks nothing.
import argparse
import io
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def default_pages():
    real = os.path.join(ROOT, "..", "shared", "realpages", "R01_jra_shutuba_20260322_nakayama11R.html")
    if os.path.isfile(real):
        return [os.path.normpath(real)]
    return [os.path.join(ROOT, "tests", "fixtures", "multi_race.html")]


def time_cli_hyperfine(cli, page, runs):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "times.json")
        command = subprocess.list2cmdline([cli, "extract", page])
        subprocess.run(["hyperfine", "-N", "--warmup", "5", "--runs", str(runs), "--export-json", out,
                        "--output", "null", "--style", "none", command],
                       check=True, stdout=subprocess.DEVNULL)
        with open(out) as f:
            times = json.load(f)["results"][0]["times"]
    return min(times), statistics.mean(times), "hyperfine -N"


def time_cli_loop(cli, page, runs):
    times = []
    with open(os.devnull, "wb") as null:
        for i in range(runs + 5):
            start = time.perf_counter()
            pid = os.posix_spawn(cli, [cli, "extract", page], os.environ,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
            _, status = os.waitpid(pid, 0)
            elapsed = time.perf_counter() - start
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit("compare_pandas: %s extract %s failed" % (cli, page))
            if i >= 5:  # the first runs warm the page cache
                times.append(elapsed)
    return min(times), statistics.mean(times), "fork and exec"


def time_pandas(page, runs):
    try:
        import lxml  # noqa: F401  (read_html's flavor "lxml" needs it)
        import pandas
    except ImportError as e:
        return None, "skipped: %s (python3-pandas and python3-lxml are needed)" % e
    with open(page, "rb") as f:
        data = f.read()

    def call():
        try:
            pandas.read_html(io.BytesIO(data), flavor="lxml")
        except ValueError:
            pass  # "No tables found": the parse was done all the same

    call()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return (min(times), statistics.mean(times)), "pandas %s" % pandas.__version__


def main():
    parser = argparse.ArgumentParser(description="tessellan-cli extract against pandas.read_html")
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "tessellan-cli"))
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    if not os.access(cli, os.X_OK):
        sys.exit("compare_pandas: no program %s (build first, or give --cli)" % cli)
    runs = max(1, args.runs)

    for page in args.pages or default_pages():
        print("%s (%d bytes)" % (page, os.path.getsize(page)), flush=True)
        if shutil.which("hyperfine"):
            best, mean, how = time_cli_hyperfine(cli, page, runs)
        else:
            best, mean, how = time_cli_loop(cli, page, runs)
        print("  tessellan-cli extract, whole process (%s, best of %d): %.2f ms  (mean %.2f ms)"
              % (how, runs, best * 1e3, mean * 1e3), flush=True)
        figures, what = time_pandas(page, runs)
        if figures is None:
            print("  pandas.read_html: " + what)
            continue
        print("  pandas.read_html, lxml, call only (%s, best of %d): %.2f ms  (mean %.2f ms)"
              % (what, runs, figures[0] * 1e3, figures[1] * 1e3))
        print("  ratio pandas / tessellan-cli: %.2f (best), %.2f (mean)" % (figures[0] / best, figures[1] / mean))


if __name__ == "__main__":
    main()
