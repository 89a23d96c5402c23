#!/usr/bin/env python3
"""MNE-Python's side of the writers' benchmark (bench/run-tb-write-bench.sh).

    python3 tb_write_bench.py make DIR    the input files, once:
        base_raw.fif    316 channels (306 MEG, 9 EEG, a stimulus channel),
                        1 kHz, 300 s, float32, 1 s buffers (379 MB)
        big_raw.fif     the same channels, int16, 3100 s (1.96 GB): a 620 s
                        recording whose buffers are repeated five times
        epochs-epo.fif  1000 epochs of 316 channels x 700 samples, float32
        shape_*_raw.fif other shapes users bring (SHAPES): 32 channels at
                        5 kHz in 10-sample buffers (as OPM systems write),
                        400 channels in 10 s buffers, 64 channels at 500 Hz
    python3 tb_write_bench.py time DIR OUT   MNE's times (best of REPEAT
        runs) into OUT, a line a job: name seconds
The written files go to DIR too and are removed after each job.
"""
import os
import struct
import sys
import time

import numpy as np
import mne

mne.set_log_level("ERROR")
REPEAT = 2
FORMATS = ["single", "double", "int", "short"]
# Other shapes, each written as single and short with its own buffers:
# name: (channels, sampling rate, seconds, buffer seconds).
SHAPES = {"opm": (32, 5000.0, 60, 0.002), "wide": (400, 1000.0, 60, 10.0), "few": (64, 500.0, 600, 1.0)}


def shape_recording(nchan, sfreq, seconds):
    names = [f"MEG {i:04d}" for i in range(nchan)]
    info = mne.create_info(names, sfreq, "mag")
    for ch in info["chs"]:
        ch["cal"] = 1e-14
    rng = np.random.default_rng(4)
    return mne.io.RawArray(1e-12 * rng.standard_normal((nchan, int(sfreq * seconds))), info)


def recording(seconds, seed=1):
    names = [f"MEG {i:04d}" for i in range(306)] + [f"EEG {i:03d}" for i in range(9)] + ["STI 014"]
    types = ["mag"] * 102 + ["grad"] * 204 + ["eeg"] * 9 + ["stim"]
    info = mne.create_info(names, 1000.0, types)
    rng = np.random.default_rng(seed)
    scale = {"mag": 1e-12, "grad": 1e-11, "eeg": 1e-5, "stim": 0}
    n = int(seconds * 1000)
    x = np.empty((len(names), n))
    for i, t in enumerate(types):
        x[i] = scale[t] * rng.standard_normal(n)
    x[-1] = (np.arange(n) // 1000) % 5
    # Calibrations that put the samples at about 100 to 1000 integer steps.
    for ch, t in zip(info["chs"], types):
        ch["cal"] = {"mag": 1e-14, "grad": 1e-13, "eeg": 1e-8, "stim": 1.0}[t]
    raw = mne.io.RawArray(x, info)
    raw.set_meas_date((1600000000, 0))
    return raw


def tags(data):
    pos = 0
    while pos < len(data):
        kind, typ, size, nxt = struct.unpack(">iiii", data[pos:pos + 16])
        yield kind, data[pos:pos + 16 + size]
        pos += 16 + size


def make(d):
    os.makedirs(d, exist_ok=True)
    base = os.path.join(d, "base_raw.fif")
    if not os.path.exists(base):
        recording(300).save(base, fmt="single", buffer_size_sec=1.0, overwrite=True)
    big = os.path.join(d, "big_raw.fif")
    if not os.path.exists(big):
        piece = os.path.join(d, "piece_raw.fif")
        recording(620, seed=2).save(piece, fmt="short", buffer_size_sec=1.0, overwrite=True)
        with open(piece, "rb") as f:
            data = f.read()
        head, bufs, tail = [], [], []
        for kind, b in tags(data):
            (bufs if kind == 300 else (tail if bufs else head)).append(b)
        with open(big + ".part", "wb") as f:
            f.write(b"".join(head))
            for _ in range(5):
                f.write(b"".join(bufs))
            f.write(b"".join(tail))
        os.rename(big + ".part", big)
        os.remove(piece)
    for name, (nchan, sfreq, seconds, buf) in SHAPES.items():
        f = os.path.join(d, f"shape_{name}_raw.fif")
        if not os.path.exists(f):
            shape_recording(nchan, sfreq, seconds).save(f, fmt="single", buffer_size_sec=buf, overwrite=True)
    epo = os.path.join(d, "epochs-epo.fif")
    if not os.path.exists(epo):
        raw = recording(720, seed=3)
        events = np.c_[np.arange(1000) * 710 + 100, np.zeros(1000, int), np.ones(1000, int)]
        ep = mne.Epochs(raw, events, tmin=0, tmax=0.699, baseline=None, preload=True)
        ep.save(epo, overwrite=True)


def status_kb(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def best(job):
    """The best time of REPEAT runs, and the peak memory of a run: the
    growth of the peak resident size (reset first through clear_refs) over
    the resident size before it, in MB."""
    t = np.inf
    peak = 0.0
    for _ in range(REPEAT):
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
        rss = status_kb("VmRSS")
        t0 = time.perf_counter()
        job()
        t = min(t, time.perf_counter() - t0)
        peak = max(peak, (status_kb("VmHWM") - rss) / 1024)
    return t, peak


def timing(d, out):
    res = {}
    raw = mne.io.read_raw_fif(os.path.join(d, "base_raw.fif"), preload=True)
    target = os.path.join(d, "mne_out_raw.fif")
    for fmt in FORMATS:
        res[f"raw_{fmt}"] = best(lambda: raw.save(target, fmt=fmt, buffer_size_sec=1.0, overwrite=True))
    os.remove(target)
    del raw
    ep = mne.read_epochs(os.path.join(d, "epochs-epo.fif"), preload=True)
    target = os.path.join(d, "mne_out-epo.fif")
    res["epochs_single"] = best(lambda: ep.save(target, overwrite=True))
    os.remove(target)
    del ep
    for name, (_, _, _, buf) in SHAPES.items():
        raw = mne.io.read_raw_fif(os.path.join(d, f"shape_{name}_raw.fif"), preload=True)
        target = os.path.join(d, "mne_out_raw.fif")
        for fmt in ("single", "short"):
            res[f"shape_{name}_{fmt}"] = best(lambda: raw.save(target, fmt=fmt, buffer_size_sec=buf,
                                                               overwrite=True))
        os.remove(target)
        del raw
    big = mne.io.read_raw_fif(os.path.join(d, "big_raw.fif"))
    target = os.path.join(d, "mne_crop_raw.fif")
    res["save_crop_short"] = best(lambda: big.save(target, tmin=600.0, tmax=1199.999, fmt="short",
                                                   overwrite=True))
    os.remove(target)
    with open(out, "w") as f:
        for k, (v, m) in res.items():
            f.write(f"{k} {v:.4f} {m:.1f}\n")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        timing(sys.argv[2], sys.argv[3])
