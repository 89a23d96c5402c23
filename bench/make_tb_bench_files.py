#!/usr/bin/env python3
"""Writes the large files of the toolbox raw benchmark (not committed).

  bench_raw.fif       300 s at 1000 Hz, 306 MEG channels (102 magnetometers,
                      204 gradiometers) and 3 stimulus channels, int16,
                      1 s buffers: about 185 MB, as an acquisition writes it
  bench_tags_raw.fif  a recording of 2,000,000 one-sample buffers of 10
                      channels (2,000,000 small tags), built from the
                      header of an MNE-written file with the buffers
                      written directly

    python3 bench/make_tb_bench_files.py OUTDIR
"""
import os
import struct
import sys

import numpy as np
import mne

mne.set_log_level("ERROR")
out = sys.argv[1]
os.makedirs(out, exist_ok=True)

big = os.path.join(out, "bench_raw.fif")
if not os.path.exists(big):
    names = [f"MEG {i:04d}" for i in range(306)] + ["STI101", "STI 014", "STI 015"]
    kinds = (["mag", "grad", "grad"] * 102) + ["stim"] * 3
    info = mne.create_info(names, 1000.0, kinds)
    rng = np.random.default_rng(0)
    n = 300_000
    data = np.empty((len(names), n))
    for i, k in enumerate(kinds):
        data[i] = {"mag": 1e-12, "grad": 1e-11, "stim": 0}[k] * rng.standard_normal(n)
    data[306:] = ((np.arange(n) // 500) % 4 == 1) * 5
    raw = mne.io.RawArray(data, info)
    del data
    raw.save(big, fmt="short", buffer_size_sec=1.0, overwrite=True)

tags = os.path.join(out, "bench_tags_raw.fif")
if not os.path.exists(tags):
    nch, nbuf = 10, 2_000_000
    small = mne.io.RawArray(np.zeros((nch, 4)), mne.create_info(nch, 1000.0, "eeg"))
    head = os.path.join(out, "bench_tags_head.fif")
    small.save(head, fmt="short", buffer_size_sec=0.004, overwrite=True)
    with open(head, "rb") as f:
        data = f.read()
    os.remove(head)
    # Split the MNE file at its one data buffer: what comes before, what after.
    at = 0
    while True:
        kind, typ, size, _ = struct.unpack(">iiii", data[at:at + 16])
        if kind == 300:
            break
        at += 16 + size
    before, after = data[:at], data[at + 16 + size:]
    rec = np.zeros(nbuf, dtype=[("kind", ">i4"), ("type", ">i4"), ("size", ">i4"),
                                ("next", ">i4"), ("samples", ">i2", (nch,))])
    rec["kind"], rec["type"], rec["size"] = 300, 2, 2 * nch
    rec["samples"] = np.random.default_rng(1).integers(-1000, 1000, (nbuf, nch))
    with open(tags, "wb") as f:
        f.write(before)
        f.write(rec.tobytes())
        f.write(after)
print("bench files in", out)
