#!/usr/bin/env python3
"""Cold start and memory of Orvane beside a bare one-view WebKitGTK program.

Start: process start until the tab-strip page has loaded (its first console line, written by the
test build) or, for the bare program, until its page has finished loading. Fresh profile (a new
data folder each run) and warm profile (the same folder again). Median of several runs.
Memory: the highest resident (RSS) and proportional (PSS) sizes, in MiB, of the UI process plus
its web processes, sampled for two seconds after the page loaded."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RUNS = int(os.environ.get("RUNS", "5"))


def descendants(pid):
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid:
                children.append(int(entry))
        except OSError:
            pass
    result = list(children)
    for child in children:
        result.extend(descendants(child))
    return result


def memory(pid):
    rss = pss = 0
    for p in [pid] + descendants(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss / 1024, pss / 1024


def run_once(command, marker, home, env):
    env = dict(env, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config")
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    loaded = threading.Event()

    def reader():
        for line in proc.stdout:
            if marker in line:
                loaded.set()
    threading.Thread(target=reader, daemon=True).start()
    if not loaded.wait(60):
        proc.kill()
        raise SystemExit(f"{command[0]} did not load its page")
    elapsed = time.monotonic() - start
    peak_rss = peak_pss = 0.0
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        rss, pss = memory(proc.pid)
        peak_rss, peak_pss = max(peak_rss, rss), max(peak_pss, pss)
        time.sleep(0.2)
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
    return elapsed, peak_rss, peak_pss


def measure(name, command, marker):
    env = dict(os.environ, NO_AT_BRIDGE="1")
    fresh, warm, rss, pss = [], [], [], []
    warm_home = tempfile.mkdtemp(prefix="orvane-bench-")
    run_once(command(warm_home), marker, warm_home, env)
    for _ in range(RUNS):
        home = tempfile.mkdtemp(prefix="orvane-bench-")
        t, r, p = run_once(command(home), marker, home, env)
        fresh.append(t)
        rss.append(r)
        pss.append(p)
        shutil.rmtree(home, ignore_errors=True)
        t, _, _ = run_once(command(warm_home), marker, warm_home, env)
        warm.append(t)
    shutil.rmtree(warm_home, ignore_errors=True)
    print(f"{name:<14} cold start fresh profile {statistics.median(fresh) * 1000:7.0f} ms   "
          f"warm profile {statistics.median(warm) * 1000:7.0f} ms   "
          f"peak RSS {statistics.median(rss):6.0f} MiB   peak PSS {statistics.median(pss):6.0f} MiB")


def main():
    app, bare = sys.argv[1], sys.argv[2]
    print(f"median of {RUNS} runs; memory is the UI process plus its web processes")
    measure("Orvane", lambda home: [app], "CONSOLE")
    measure("bare WebKit", lambda home: [bare, f"{home}/data"], "loaded")


main()
