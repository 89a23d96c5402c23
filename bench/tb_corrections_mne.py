#!/usr/bin/env python3
"""MNE-Python's side of the corrections benchmark: for each recording
(bench/make_correction_bench_files.py), open + apply_proj + get_data and,
for the CTF-like ones, open + apply_gradient_compensation(0) + get_data, of
a 10 s segment from the middle and of the whole recording. Each job runs
once to warm up (its peak memory taken: the growth of VmHWM over the
resident size before it, the peak reset through /proc/self/clear_refs),
then the best of 2 to 5 runs (one after a warm-up of over 1.5 s). Appends
"name job seconds peak_bytes" lines to OUT, and writes each segment job's
result beside the file (NAME.JOB.bin, float64, channel fastest) for the
toolbox's check.

    python3 bench/tb_corrections_mne.py DATADIR OUT NAME ...
"""
import math
import os
import sys
import time

import numpy as np
import mne

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tb_write_bench import status_kb  # noqa: E402

mne.set_log_level("ERROR")


def measured(job):
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    rss0 = status_kb("VmRSS")
    t = time.perf_counter()
    out = job()
    t0 = time.perf_counter() - t
    peak = (status_kb("VmHWM") - rss0) * 1024
    runs = 1 if t0 > 1.5 else min(5, max(2, math.ceil(2 / max(t0, 1e-6))))
    best = math.inf
    for _ in range(runs):
        del out
        t = time.perf_counter()
        out = job()
        best = min(best, time.perf_counter() - t)
    return best, peak, out


def jobs(fname, ctf):
    n = mne.io.read_raw_fif(fname).n_times
    seg = (max(0, (n - 10000) // 2), min(n, max(0, (n - 10000) // 2) + 10000))

    def proj(a, b):
        raw = mne.io.read_raw_fif(fname)
        raw.apply_proj()
        return raw.get_data(start=a, stop=b)

    def grade(a, b):
        raw = mne.io.read_raw_fif(fname)
        raw.apply_gradient_compensation(0)
        return raw.get_data(start=a, stop=b)
    out = [("proj_seg10s", lambda: proj(*seg)), ("proj_whole", lambda: proj(0, None))]
    if ctf:
        out += [("grade_seg10s", lambda: grade(*seg)), ("grade_whole", lambda: grade(0, None))]
    return out


def main():
    folder, out = sys.argv[1], sys.argv[2]
    with open(out, "a") as f:
        for name in sys.argv[3:]:
            fname = os.path.join(folder, name + "_raw.fif")
            for job, run in jobs(fname, "_ctf_" in name):
                t, peak, x = measured(run)
                if job.endswith("seg10s"):
                    np.ascontiguousarray(x.T).tofile(os.path.join(folder, f"{name}.{job}.bin"))
                del x
                f.write(f"{name} {job} {t:.6f} {peak}\n")
                f.flush()


main()
