#!/usr/bin/env python3
"""MNE-Python's side of the ICA benchmark (bench/run-tb-ica-bench.sh).

    python3 tb_ica_bench.py make DATADIR NAME     fits an ICA on the first
        20 s of NAME_raw.fif (its EEG channels, 20 components, fastica with
        a fixed seed) and saves NAME-ica.fif, once
    python3 tb_ica_bench.py time DATADIR NAME OUT  the best time of each job
        (read_ica; open + load of a 10 s range + ica.apply + get_data; the
        same for the whole recording), one "job seconds" line each in OUT
    python3 tb_ica_bench.py memory DATADIR NAME JOB  the peak growth of the
        resident size in one run of JOB (MB), in this fresh process

Times are the best of at least 3 runs after a warm-up, more for short jobs
(until 1 s is spent, at most 200 runs), as tb_ica_bench.m counts ours.
The 10 s segment starts 1 s into the recording (or at its start when it
is shorter than 12 s, and then it is the whole recording less 1 s).
"""
import os
import sys
import time
import warnings

import mne
from mne.preprocessing import ICA, read_ica

mne.set_log_level("ERROR")
warnings.filterwarnings("ignore", message=".*did not converge.*")


def files(folder, name):
    return os.path.join(folder, name + "_raw.fif"), os.path.join(folder, name + "-ica.fif")


def segment(raw):
    """1-based first and last sample of the 10 s segment."""
    n, sf = raw.n_times, raw.info["sfreq"]
    first = int(sf) + 1 if n > 12 * sf else 1
    last = min(first + int(10 * sf) - 1, n)
    return first, last


def make(folder, name):
    rawf, icaf = files(folder, name)
    if os.path.exists(icaf):
        return
    raw = mne.io.read_raw_fif(rawf, preload=False)
    raw.crop(0, min(20.0, raw.times[-1])).load_data()
    ica = ICA(n_components=20, method="fastica", random_state=0, max_iter=50)
    ica.fit(raw, picks="eeg")
    ica.exclude = [0, 3]
    ica.save(icaf, overwrite=True)


def jobs(folder, name):
    rawf, icaf = files(folder, name)
    ica = read_ica(icaf)
    first, last = segment(mne.io.read_raw_fif(rawf, preload=False))

    def read():
        read_ica(icaf)

    def seg():
        raw = mne.io.read_raw_fif(rawf, preload=False).crop(
            (first - 1) / sf_of(rawf), (last - 1) / sf_of(rawf)).load_data()
        ica.apply(raw, exclude=[1])
        return raw.get_data()

    def whole():
        raw = mne.io.read_raw_fif(rawf, preload=True)
        ica.apply(raw, exclude=[1])
        return raw.get_data()

    return {"read_ica": read, "segment": seg, "whole": whole}


_sf = {}


def sf_of(rawf):
    if rawf not in _sf:
        _sf[rawf] = mne.io.read_info(rawf)["sfreq"]
    return _sf[rawf]


def best(job):
    job()
    times, spent = [], 0.0
    while len(times) < 3 or (spent < 1.0 and len(times) < 200):
        t = time.perf_counter()
        job()
        times.append(time.perf_counter() - t)
        spent += times[-1]
    return min(times)


def status_kb(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(field)


def main():
    mode, folder, name = sys.argv[1:4]
    if mode == "make":
        make(folder, name)
    elif mode == "time":
        with open(sys.argv[4], "w") as f:
            for key, job in jobs(folder, name).items():
                f.write(f"{key} {best(job):.6f}\n")
    elif mode == "memory":
        job = jobs(folder, name)[sys.argv[4]]
        job()
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
        rss = status_kb("VmRSS")
        job()
        print(f"{(status_kb('VmHWM') - rss) / 1024:.2f}")
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
