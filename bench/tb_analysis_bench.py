#!/usr/bin/env python3
"""The MNE-Python side of the analysis readers' benchmark.

    python3 bench/tb_analysis_bench.py make DIR
        writes DIR/bench_10sets-ave.fif (10 evoked sets, 309 channels,
        700 samples) and DIR/bench_big-epo.fif (1000 epochs, 309 channels,
        700 samples of floats, about 865 MB), unless they exist
    python3 bench/tb_analysis_bench.py time FILE REPEATS
        times mne.read_evokeds (for -ave.fif) or
        read_epochs(preload=True).get_data() (for -epo.fif), REPEATS runs,
        and prints the best and median in seconds as "best median"
"""
import os
import sys
import time

import numpy as np
import mne

mne.set_log_level("ERROR")
NCHAN, NTIMES, NEPOCHS, SFREQ = 309, 700, 1000, 1000.0


def make_info():
    names = [f"MEG {i:04d}" for i in range(306)] + ["EEG 001", "EOG 061", "STI 014"]
    kinds = ["mag" if i % 3 == 0 else "grad" for i in range(306)] + ["eeg", "eog", "stim"]
    return mne.create_info(names, SFREQ, kinds)


def make_evoked(path):
    """The 10 evoked sets, unless the file exists."""
    if os.path.exists(path):
        return
    rng = np.random.default_rng(5)
    evs = [mne.EvokedArray(rng.standard_normal((NCHAN, NTIMES)) * 1e-12, make_info(), tmin=-0.2,
                           comment=f"condition {k}", nave=20 + k) for k in range(10)]
    mne.write_evokeds(path, evs, overwrite=True)


def make_epochs(path, n_epochs):
    """N_EPOCHS epochs of the evoked sets' shape, unless the file exists."""
    if os.path.exists(path):
        return
    rng = np.random.default_rng(6)
    data = np.empty((n_epochs, NCHAN, NTIMES))
    for k in range(n_epochs):
        data[k] = rng.standard_normal((NCHAN, NTIMES)) * 1e-12
    events = np.column_stack([1000 + 800 * np.arange(n_epochs), np.zeros(n_epochs, int),
                              1 + np.arange(n_epochs) % 4])
    ep = mne.EpochsArray(data, make_info(), events=events, tmin=-0.2,
                         event_id={"a": 1, "b": 2, "c": 3, "d": 4})
    del data
    ep.save(path, overwrite=True)


def make(folder):
    os.makedirs(folder, exist_ok=True)
    make_evoked(os.path.join(folder, "bench_10sets-ave.fif"))
    make_epochs(os.path.join(folder, "bench_big-epo.fif"), NEPOCHS)


def run(path, repeats):
    if path.endswith("-ave.fif"):
        def job():
            return mne.read_evokeds(path, baseline=None, proj=False)
    else:
        def job():
            return mne.read_epochs(path, proj=False, preload=True).get_data()
    times = []
    for _ in range(repeats):
        t = time.perf_counter()
        job()
        times.append(time.perf_counter() - t)
    print(f"{min(times):.6f} {np.median(times):.6f}")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        run(sys.argv[2], int(sys.argv[3]))
