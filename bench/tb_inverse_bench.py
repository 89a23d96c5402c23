#!/usr/bin/env python3
"""MNE-Python's side of the inverse benchmark (tb_inverse_bench.m).

    python3 bench/tb_inverse_bench.py make DIR [NSRC SECONDS NEPOCHS]
        writes into DIR a free-orientation inverse operator (bench-inv.fif)
        of 306 MEG channels (102 sites of a magnetometer and two planar
        gradiometers) onto NSRC sources (default 2500: a discrete space of
        scattered points, a sphere model), its noise covariance, an evoked
        set of 500 samples (bench-ave.fif), a raw recording of SECONDS s at
        1000 Hz (default 20; bench-raw.fif) and NEPOCHS epochs of 200
        samples (default 100; bench-epo.fif), and the forward solution
        (bench-fwd.fif) and noise covariance (bench-cov.fif) the operator
        is made of
    python3 bench/tb_inverse_bench.py time DIR RUNS
        prints, a line each, "job best_seconds checksum" for
        make_inverse_operator (loose 0.2, depth 0.8, of the forward
        solution as read), read_inverse_operator and apply_inverse, apply_inverse_raw and
        apply_inverse_epochs (dSPM, lambda2 1/9), then "blas <library>"
    python3 bench/tb_inverse_bench.py memory DIR JOB
        prints the peak memory growth (MB) of one run of JOB after a warm-up
"""
import os
import sys
import time

import numpy as np
import mne
from mne.minimum_norm import (apply_inverse, apply_inverse_epochs, apply_inverse_raw,
                              make_inverse_operator, read_inverse_operator,
                              write_inverse_operator)

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_anatomy_fixtures as fixtures  # noqa: E402

sys.path.insert(0, here)
import tb_write_bench as writes  # noqa: E402

mne.set_log_level("ERROR")
LAMBDA2 = 1.0 / 9
LOOSE = 0.2   # the loose operator the maker's job makes


def make(d, nsrc, seconds, nepochs):
    os.makedirs(d, exist_ok=True)
    info = fixtures.sensor_info(102, 0)
    rng = np.random.default_rng(1)
    scale = np.array([dict(mag=2e-13, grad=5e-12)[t] for t in info.get_channel_types()])[:, None]
    n = len(info["ch_names"])
    cov = mne.compute_raw_covariance(mne.io.RawArray(scale * rng.standard_normal((n, 5000)), info),
                                     method="empirical")
    nn = rng.standard_normal((nsrc, 3))
    nn /= np.linalg.norm(nn, axis=1, keepdims=True)
    rr = nn * (0.065 * rng.uniform(0.2, 1, (nsrc, 1)) ** (1 / 3))
    src = mne.setup_volume_source_space(pos=dict(rr=rr, nn=nn))
    fwd = mne.make_forward_solution(info, trans=fixtures.mri_head(), src=src,
                                    bem=mne.make_sphere_model(r0=(0.0, 0.0, 0.0), head_radius=None),
                                    meg=True, eeg=False, mindist=0.0)
    inv = make_inverse_operator(info, fwd, cov, loose=1.0, depth=0.8)
    write_inverse_operator(os.path.join(d, "bench-inv.fif"), inv, overwrite=True)
    mne.write_forward_solution(os.path.join(d, "bench-fwd.fif"), fwd, overwrite=True)
    cov.save(os.path.join(d, "bench-cov.fif"), overwrite=True)
    mne.EvokedArray(scale * rng.standard_normal((n, 500)), info, tmin=-0.1, nave=40).save(
        os.path.join(d, "bench-ave.fif"), overwrite=True)
    mne.io.RawArray(scale * rng.standard_normal((n, int(seconds * 1000))), info, first_samp=1000).save(
        os.path.join(d, "bench-raw.fif"), overwrite=True)
    events = np.c_[np.arange(nepochs) * 250 + 500, np.zeros(nepochs, int), np.ones(nepochs, int)]
    mne.EpochsArray(scale[None] * rng.standard_normal((nepochs, n, 200)), info, events=events,
                    tmin=-0.05, baseline=None).save(os.path.join(d, "bench-epo.fif"), overwrite=True)


def jobs(d):
    f = os.path.join(d, "bench-inv.fif")
    inv = read_inverse_operator(f)
    evoked = mne.read_evokeds(os.path.join(d, "bench-ave.fif"), baseline=None, proj=False)[0]
    raw = mne.io.read_raw_fif(os.path.join(d, "bench-raw.fif"))
    epochs = mne.read_epochs(os.path.join(d, "bench-epo.fif"), proj=False)
    fwd = mne.read_forward_solution(os.path.join(d, "bench-fwd.fif"))
    cov = mne.read_cov(os.path.join(d, "bench-cov.fif"))
    return {
        "make": lambda: make_inverse_operator(evoked.info, fwd, cov, loose=LOOSE, depth=0.8),
        "read": lambda: read_inverse_operator(f),
        "evoked": lambda: apply_inverse(evoked, inv, LAMBDA2, "dSPM").data,
        "raw": lambda: apply_inverse_raw(raw, inv, LAMBDA2, "dSPM").data,
        "epochs": lambda: [s.data for s in apply_inverse_epochs(epochs, inv, LAMBDA2, "dSPM")],
    }


def checksum(key, out):
    if key == "read":
        return float(np.sum(out["eigen_leads"]["data"], dtype=np.float64))
    if key == "make":
        return float(np.sum(out["sing"]))
    if key == "epochs":
        return float(sum(np.sum(x) for x in out))
    return float(np.sum(out))


def blas():
    """The BLAS library numpy's products load, from the process's maps."""
    a = np.ones((64, 64))
    a @ a
    with open("/proc/self/maps") as f:
        libs = {line.split()[-1] for line in f
                if "blas" in line.lower() and os.path.basename(line.split()[-1]).startswith("lib")}
    return ", ".join(sorted(os.path.basename(x) for x in libs)) or "none found"


def timing(d, runs):
    for key, fn in jobs(d).items():
        best, out = np.inf, None
        for _ in range(runs):
            t = time.perf_counter()
            out = fn()
            best = min(best, time.perf_counter() - t)
        print("%s %.6f %.17g" % (key, best, checksum(key, out)))
    print("blas %s" % blas())


def memory(d, key):
    fn = jobs(d)[key]
    fn()
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    rss = writes.status_kb("VmRSS")
    out = fn()
    print("%.2f" % ((writes.status_kb("VmHWM") - rss) / 1024))
    del out


if __name__ == "__main__":
    what, d = sys.argv[1], sys.argv[2]
    if what == "make":
        args = [int(x) for x in sys.argv[3:6]] + [2500, 20, 100][len(sys.argv[3:6]):]
        make(d, *args)
    elif what == "time":
        timing(d, int(sys.argv[3]))
    else:
        memory(d, sys.argv[3])
