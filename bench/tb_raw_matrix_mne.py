#!/usr/bin/env python3
"""MNE-Python's side of the raw-reading matrix: the jobs of each shape
(files written by make_raw_matrix_files.py), each a warm-up run and then the
best of 2 to 7 runs (as many as fit in about 2 s; one after a warm-up of
over 1.5 s), as tb_raw_matrix.m times
the toolbox's. Appends "shape job seconds count" lines to OUT.

    python3 bench/tb_raw_matrix_mne.py DATADIR OUT NAME ...
"""
import math
import os
import sys
import time

import mne

mne.set_log_level("ERROR")


def timed(job):
    t = time.perf_counter()
    job()
    t0 = time.perf_counter() - t
    best = math.inf
    runs = 1 if t0 > 1.5 else min(7, max(2, math.ceil(2 / max(t0, 1e-6))))
    for _ in range(runs):
        t = time.perf_counter()
        job()
        best = min(best, time.perf_counter() - t)
    return best


def numbers(path):
    with open(path) as f:
        return [float(v) for v in f.read().split()]


def raw_jobs(base):
    fname = base + "_raw.fif"
    m = numbers(base + ".meta")
    nchan, n, sf, seg0, segn = int(m[0]), int(m[1]), m[2], int(m[5]), int(m[6])
    picks = [int(p) - 1 for p in m[7:10]]
    with open(base + ".starts") as f:
        ep = [int(v) for v in f.readline().split()]
    w = numbers(base + ".windows")
    wins = [int(v) for v in w[1:int(w[0]) + 1]]
    eplen, winlen = int(round(sf)), int(round(2 * sf))
    yield "open", timed(lambda: mne.io.read_raw_fif(fname, preload=False)), 1
    yield "info", timed(lambda: mne.io.read_info(fname)), 1
    raw = mne.io.read_raw_fif(fname, preload=False)
    yield "seg10s", timed(lambda: raw.get_data(start=seg0, stop=seg0 + segn)), 1
    yield "three", timed(lambda: raw.get_data(picks=picks)), 1

    def loop(starts, length):
        for a in starts:
            raw.get_data(start=a, stop=a + length)
    yield "epochs50", timed(lambda: loop(ep, eplen)), len(ep)
    yield "windows2s", timed(lambda: loop(wins, winlen)), len(wins)
    yield "whole", timed(lambda: raw.get_data()), 1


def epo_jobs(base):
    fname = base + "-epo.fif"
    yield "epochs_file", timed(lambda: mne.read_epochs(fname, proj=False, preload=True).get_data()), 1


if __name__ == "__main__":
    folder, out = sys.argv[1], sys.argv[2]
    with open(out, "a") as f:
        for name in sys.argv[3:]:
            base = os.path.join(folder, name)
            jobs = epo_jobs(base) if os.path.exists(base + "-epo.fif") else raw_jobs(base)
            for job, t, count in jobs:
                f.write("%s %s %.6g %d\n" % (name, job, t, count))
                f.flush()
