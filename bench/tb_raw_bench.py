#!/usr/bin/env python3
"""MNE-Python's side of the toolbox raw benchmark: the best of a few runs of
each job, printed as "name seconds" lines for tb_raw_bench.m.

    python3 bench/tb_raw_bench.py RAW.fif TAGS.fif
"""
import sys
import time

import mne

mne.set_log_level("ERROR")
raw_file, tags_file = sys.argv[1], sys.argv[2]


def best(job, runs):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        job()
        times.append(time.perf_counter() - t)
    return min(times)


raw = mne.io.read_raw_fif(raw_file, preload=False)
sfreq = raw.info["sfreq"]
picks = [0, raw.info["nchan"] // 2, raw.info["nchan"] - 1]
jobs = [
    ("open", lambda: mne.io.read_raw_fif(raw_file, preload=False), 7),
    ("segment", lambda: raw.get_data(start=int(100 * sfreq), stop=int(110 * sfreq)), 7),
    ("three", lambda: raw.get_data(picks=picks), 3),
    ("whole", lambda: raw.get_data(), 3),
    ("info_tags", lambda: mne.io.read_info(tags_file), 1),
]
for name, job, runs in jobs:
    print(name, repr(best(job, runs)))
