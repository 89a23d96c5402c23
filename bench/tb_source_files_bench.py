#!/usr/bin/env python3
"""MNE-Python's side of the source-file benchmark
(bench/run-tb-source-files-bench.sh).

    python3 tb_source_files_bench.py make DIR [smoke]
        writes the files once (those that exist are kept):
          oct6-{lh,rh}.stc   an oct-6 surface estimate: 2 x 4098 vertices x
                             1000 times (33 MB)
          small-{lh,rh}.stc  2 x 150 vertices x 100 times
          big-lh.label       10,000 vertices (a large cortical label)
          small-lh.label     200 vertices
        with smoke, tiny stand-ins under the same names (to prove the
        scripts work: 2 x 40 x 20 and 300 vertices)
    python3 tb_source_files_bench.py time DIR OUT
        MNE's time of every job into OUT, a line a job: key, best seconds,
        runs timed (after a warm-up run; at least 10, more for short jobs,
        until 0.2 s are spent, at most 500, as tb_source_files_bench.m counts)
    python3 tb_source_files_bench.py memory DIR KEY
        in this fresh process: one warm-up run, the peak resident size reset
        (/proc/self/clear_refs), one more run; prints how far the peak rose
        above the resident size before it, MB
"""
import os
import sys
import time

import numpy as np
import mne

mne.set_log_level("ERROR")
MIN_RUNS, MIN_SECONDS, MAX_RUNS = 10, 0.2, 500
JOBS = {"stc_oct6": ("stc", "oct6"), "stc_small": ("stc", "small"),
        "label_big": ("label", "big-lh.label"), "label_small": ("label", "small-lh.label")}


def make(d, smoke):
    os.makedirs(d, exist_ok=True)
    rng = np.random.default_rng(6)
    stcs = {"oct6": (4098, 1000), "small": (150, 100)}
    labels = {"big-lh.label": 10000, "small-lh.label": 200}
    if smoke:
        stcs = {"oct6": (40, 20), "small": (40, 20)}
        labels = {"big-lh.label": 300, "small-lh.label": 300}
    for name, (nv, nt) in stcs.items():
        if not os.path.exists(os.path.join(d, name + "-rh.stc")):
            verts = [np.sort(rng.choice(163842, nv, replace=False)) for _ in range(2)]
            stc = mne.SourceEstimate(rng.standard_normal((2 * nv, nt)) * 1e-9, verts, -0.2, 0.001)
            stc.save(os.path.join(d, name), overwrite=True)
    for name, n in labels.items():
        if not os.path.exists(os.path.join(d, name)):
            lab = mne.Label(np.sort(rng.choice(163842, n, replace=False)),
                            pos=rng.standard_normal((n, 3)) * 0.05, values=rng.random(n), hemi="lh",
                            comment="benchmark label")
            mne.write_label(os.path.join(d, name), lab)


def job(d, key):
    kind, name = JOBS[key]
    f = os.path.join(d, name)
    if kind == "stc":
        return lambda: mne.read_source_estimate(f)
    return lambda: mne.read_label(f)


def best(fn):
    fn()
    times = []
    spent = 0.0
    while len(times) < MIN_RUNS or (spent < MIN_SECONDS and len(times) < MAX_RUNS):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
        spent += times[-1]
    return min(times), len(times)


def status_kb(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(field)


def memory(d, key):
    fn = job(d, key)
    fn()
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    rss = status_kb("VmRSS")
    x = fn()  # noqa: F841  (kept while the peak is read)
    print(f"{(status_kb('VmHWM') - rss) / 1024:.2f}")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "smoke")
    elif sys.argv[1] == "time":
        with open(sys.argv[3], "w") as out:
            for key in JOBS:
                t, runs = best(job(sys.argv[2], key))
                out.write(f"{key} {t:.7f} {runs}\n")
    elif sys.argv[1] == "memory":
        memory(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit("unknown mode " + sys.argv[1])
