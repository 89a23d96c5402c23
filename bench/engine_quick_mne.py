#!/usr/bin/env python3
"""MNE-Python's times for the jobs of bench/engine_quick.m on the same files
(best of a few runs; 50 random 2 s windows). Indicative only.

    /usr/bin/python3 bench/engine_quick_mne.py [folder]
"""
import sys
import time

import numpy as np
import mne

mne.set_log_level("ERROR")
files = ['f32_32ch_5kHz_1smp_43MB_raw.fif', 'i32_316ch_1kHz_10smp_76MB_raw.fif', 'i16_316ch_1kHz_1s_38MB_raw.fif',
         'f64_400ch_1kHz_10s_384MB_raw.fif', 'f32_128ch_512Hz_1s_30min_472MB_raw.fif', 'i16_64ch_1kHz_1s_skips_77MB_raw.fif',
         'f32_316ch_1kHz_1s_split3_354MB_raw.fif']
def best(f, k):
    t = 1e9
    for _ in range(k):
        a = time.perf_counter(); f(); t = min(t, time.perf_counter() - a)
    return t
for name in files:
    fn = (sys.argv[1] if len(sys.argv) > 1 else '/work/benchdata') + '/' + name
    t_open = best(lambda: mne.io.read_raw_fif(fn, preload=False), 3)
    raw = mne.io.read_raw_fif(fn, preload=False)
    n = raw.n_times; sf = raw.info['sfreq']; seg = min(n, int(round(10 * sf)))
    t_seg = best(lambda: raw.get_data(start=0, stop=seg), 3)
    t_whole = best(lambda: raw.get_data(), 1)
    t_three = best(lambda: raw.get_data(picks=[0, 1, 2]), 1)
    w = int(round(2 * sf)); rng = np.random.default_rng(0).integers(0, n - w, 50)
    a = time.perf_counter()
    for r in rng: raw.get_data(start=int(r), stop=int(r) + w)
    t_win = (time.perf_counter() - a) / len(rng)
    print('%-44s open %7.1f ms  10s %7.1f ms  3ch %7.1f ms  whole %7.3f s  2s window %6.0f us' % (name, 1e3*t_open, 1e3*t_seg, 1e3*t_three, t_whole, 1e6*t_win))
