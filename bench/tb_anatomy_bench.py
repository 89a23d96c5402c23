#!/usr/bin/env python3
"""MNE-Python's side of the forward-solution benchmark (tb_anatomy_bench.m).

    python3 bench/tb_anatomy_bench.py make FILE    writes a forward solution
        of 306 channels (102 sites of a magnetometer and two planar
        gradiometers) x 8000 free-orientation sources (24000 columns),
        computed with a sphere model on a discrete source space (a few
        seconds)
    python3 bench/tb_anatomy_bench.py time FILE [RUNS]
        prints the best time of mne.read_forward_solution over RUNS reads
        (default 7) and the sum of the solution, for the Octave side to check
"""
import os
import sys
import time

import numpy as np
import mne

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
import make_anatomy_fixtures as fixtures  # noqa: E402

mne.set_log_level("ERROR")


def make(path):
    info = fixtures.sensor_info(102, 0)
    rng = np.random.default_rng(1)
    nn = rng.standard_normal((8000, 3))
    nn /= np.linalg.norm(nn, axis=1, keepdims=True)
    rr = nn * (0.065 * rng.uniform(0.2, 1, (8000, 1)) ** (1 / 3))
    src = mne.setup_volume_source_space(pos=dict(rr=rr, nn=nn))
    fwd = mne.make_forward_solution(info, trans=fixtures.mri_head(), src=src,
                                    bem=mne.make_sphere_model(r0=(0.0, 0.0, 0.0), head_radius=None),
                                    meg=True, eeg=False, mindist=0.0)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    mne.write_forward_solution(path, fwd, overwrite=True)


def timing(path, runs):
    best = np.inf
    for _ in range(runs):
        t = time.perf_counter()
        fwd = mne.read_forward_solution(path)
        best = min(best, time.perf_counter() - t)
    data = fwd["sol"]["data"]
    print("%.6f %d %d %.17g" % (best, data.shape[0], data.shape[1], float(np.sum(data, dtype=np.float64))))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        timing(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 7)
