#!/usr/bin/env python3
"""Writes the recordings and epochs files of the raw-reading matrix with
MNE-Python (once: files that exist are kept), and beside each what the
benchmark needs from MNE's side, computed once by MNE's own reader:

  NAME_raw.fif (and NAME_raw-1.fif, ... when split)   the recording
  NAME.meta        nchan n_times sfreq nparts width seg_start seg_len
                   pick1 pick2 pick3 n_windows   (samples 0-based, picks 1-based)
  NAME.buffers     one line per data buffer: part first nsamp pos bytes
                   (first: 0-based sample in the recording; pos: byte of the
                   payload in its part; skips have no line)
  NAME.starts      the 50 random 1 s epochs' starts (a second line unused)
  NAME.windows     the count of random 2 s windows, their starts, and their
                   per-channel checksum (as below)
  NAME.seg.bin     MNE's 10 s segment of all channels (float64, channel fastest)
  NAME.three.bin   MNE's 3 channels of the whole recording (the same layout)
  NAME.sums        per channel (one line each): the checksums of the whole
                   recording, of the 50 epochs (and a column unused): the sum of
                   the four 16-bit words of every float64 value (exact, so
                   any changed bit changes it, and independent of order)
  NAME-epo.fif, NAME.meta (nepochs nchan ntimes), NAME.sums (per channel)
                   for the epochs files

    python3 bench/make_raw_matrix_files.py DATADIR [NAME ...]
"""
import os
import sys
import zlib

import numpy as np
import mne

mne.set_log_level("ERROR")

MB = 1e6
# name: (fmt, nchan, sfreq, buffer (samples, or seconds when float), seconds,
#        split_size or None, skips: list of (onset s, duration s))
RAW = {
    # sizes against the thresholds: 8 MB (one run) and 64 MiB (read whole)
    "i16_32ch_500Hz_1s_1MB": ("short", 32, 500.0, 1.0, 32, None, []),
    "i32_64ch_1kHz_10smp_6MB": ("int", 64, 1000.0, 10, 24, None, []),
    "i32_32ch_2kHz_10smp_skips_5MB": ("int", 32, 2000.0, 10, 20, None, [(3.0, 1.0), (11.5, 0.25)]),
    "f32_128ch_2kHz_1s_12MB": ("single", 128, 2000.0, 1.0, 12, None, []),
    "i16_316ch_1kHz_1s_38MB": ("short", 316, 1000.0, 1.0, 60, None, []),
    "i16_316ch_1kHz_1s_63MB": ("short", 316, 1000.0, 1.0, 100, None, []),
    "i16_316ch_1kHz_1s_70MB": ("short", 316, 1000.0, 1.0, 110, None, []),
    "i32_316ch_1kHz_10smp_76MB": ("int", 316, 1000.0, 10, 60, None, []),
    "i16_64ch_1kHz_1s_skips_77MB": ("short", 64, 1000.0, 1.0, 600, None,
                                     [(20.0, 5.0), (100.0, 30.0), (300.0, 1.0), (580.0, 5.0)]),
    "f32_32ch_5kHz_1smp_43MB": ("single", 32, 5000.0, 1, 60, None, []),
    "f32_64ch_1kHz_1s_154MB": ("single", 64, 1000.0, 1.0, 600, None, []),
    "i16_400ch_5kHz_10smp_200MB": ("short", 400, 5000.0, 10, 50, None, []),
    "f32_316ch_1kHz_1s_split3_354MB": ("single", 316, 1000.0, 1.0, 280, 120_000_000, []),
    "f64_400ch_1kHz_10s_384MB": ("double", 400, 1000.0, 10.0, 120, None, []),
    "f32_128ch_512Hz_1s_30min_472MB": ("single", 128, 512.0, 1.0, 1800, None, []),
    "i16_316ch_1kHz_1s_695MB": ("short", 316, 1000.0, 1.0, 1100, None, []),
    "f64_250ch_2kHz_1s_2GB": ("double", 250, 2000.0, 1.0, 530, None, []),
}
# name: (fmt, nepochs, nchan, ntimes)
EPO = {
    "epo_100x306chx700_f32": ("single", 100, 306, 700),
    "epo_1000x4chx1000_f32": ("single", 1000, 4, 1000),
    "epo_5000x64chx200_f64": ("double", 5000, 64, 200),
    "epo_10000x8chx250_f32": ("single", 10000, 8, 250),
    "epo_200x400chx500_f64": ("double", 200, 400, 500),
}
WIDTH = {"short": 2, "int": 4, "single": 4, "double": 8}


def sums(x):
    """Per row of x (channels x samples, float64): the sum of the 16-bit
    words of every value, exactly."""
    x = np.ascontiguousarray(x, dtype=np.float64)
    out = np.zeros(x.shape[0], np.uint64)
    step = max(1, 2**24 // max(1, x.shape[0]))
    for a in range(0, x.shape[1], step):
        w = x[:, a:a + step].view(np.uint16)
        out += w.sum(axis=1, dtype=np.uint64)
    return out


def make_raw(folder, name, shape):
    fmt, nchan, sfreq, buf, secs, split, skips = shape
    fname = os.path.join(folder, name + "_raw.fif")
    n = int(round(secs * sfreq))
    meta = os.path.join(folder, name + ".meta")
    if os.path.exists(meta):
        make_windows(folder, name)
        return
    if True:  # written again unless its .meta, written last, says it is complete
        rng = np.random.default_rng(zlib.crc32(name.encode()))
        kinds = ["eeg"] * (nchan - 2) + ["eog", "stim"]
        info = mne.create_info([f"CH {i:03d}" for i in range(nchan - 1)] + ["STI 014"], sfreq, kinds)
        cals = np.array([(1 + i % 7) * 1e-7 for i in range(nchan)])
        cals[-1] = 1.0
        with info._unlock():
            for ch, c in zip(info["chs"], cals):
                ch["cal"] = c
                ch["range"] = 1.0
        lim = {"short": 30000, "int": 2**30}.get(fmt, 30000)
        data = np.empty((nchan, n))
        step = 100_000
        for a in range(0, n, step):
            b = min(n, a + step)
            if fmt in ("short", "int"):
                data[:, a:b] = rng.integers(-lim, lim, (nchan, b - a))
            else:
                data[:, a:b] = rng.standard_normal((nchan, b - a)) * 1000
        data *= cals[:, None]
        data[-1] = ((np.arange(n) // int(sfreq)) % 4 == 1) * 5.0
        raw = mne.io.RawArray(data, info, first_samp=int(sfreq) * 3)
        del data
        raw.set_meas_date(1700000000)
        if skips:
            t0 = raw.first_samp / sfreq
            raw.set_annotations(mne.Annotations([t0 + o for o, _ in skips], [d for _, d in skips],
                                                "BAD_ACQ_SKIP", orig_time=raw.info["meas_date"]))
        bsec = buf / sfreq if isinstance(buf, int) else buf
        kw = dict(fmt=fmt, buffer_size_sec=bsec, overwrite=True)
        if split:
            kw["split_size"] = split
        raw.save(fname, **kw)
        del raw
    raw = mne.io.read_raw_fif(fname, preload=False)
    assert raw.n_times == n, (name, raw.n_times, n)
    nch = raw.info["nchan"]
    # The buffer table, from MNE's own listing.
    rows = []
    offset = 0
    for fi, extra in enumerate(raw._raw_extras):
        f0 = raw._first_samps[fi]
        bounds = extra["bounds"]
        for k, ent in enumerate(extra["ent"]):
            if ent is None:
                continue
            rows.append((fi + 1, offset + bounds[k] - f0, bounds[k + 1] - bounds[k], ent.pos + 16, ent.size))
        offset += raw._last_samps[fi] - f0 + 1
    assert offset == n
    sf = raw.info["sfreq"]
    seg_len = min(n, int(10 * sf))
    seg_start = (n - seg_len) // 2
    picks = [1, nch // 2 + 1, nch]
    nwin = 500 if name.startswith("f32_128ch_512Hz") else 100
    rng = np.random.default_rng(7)
    ep_len, win_len = int(sf), int(2 * sf)
    starts = rng.integers(0, n - ep_len + 1, 50)
    wins = rng.integers(0, n - win_len + 1, nwin)
    whole = raw.get_data()
    np.ascontiguousarray(whole[:, seg_start:seg_start + seg_len].T).tofile(os.path.join(folder, name + ".seg.bin"))
    np.ascontiguousarray(whole[np.array(picks) - 1].T).tofile(os.path.join(folder, name + ".three.bin"))
    s_whole = sums(whole)
    s_ep = sum(sums(whole[:, a:a + ep_len]) for a in starts)
    s_win = sum(sums(whole[:, a:a + win_len]) for a in wins)
    # MNE's own segment reads must equal its whole read (they do; a check of the reference).
    assert np.array_equal(raw.get_data(start=seg_start, stop=seg_start + seg_len),
                          whole[:, seg_start:seg_start + seg_len])
    del whole
    with open(os.path.join(folder, name + ".buffers"), "w") as f:
        for r in rows:
            f.write("%d %d %d %d %d\n" % r)
    with open(os.path.join(folder, name + ".starts"), "w") as f:
        f.write(" ".join(str(int(a)) for a in starts) + "\n")
        f.write(" ".join(str(int(a)) for a in wins) + "\n")
    with open(os.path.join(folder, name + ".sums"), "w") as f:
        for a, b, c in zip(s_whole, s_ep, s_win):
            f.write("%d %d %d\n" % (a, b, c))
    with open(meta, "w") as f:
        f.write("%d %d %r %d %d %d %d %d %d %d %d\n" % (
            nch, n, sf, len(raw._raw_extras), WIDTH[shape[0]], seg_start, seg_len, *picks, nwin))
    make_windows(folder, name)


def make_windows(folder, name):
    """NAME.windows: the count of random 2 s windows (500 for the
    128-channel 512 Hz recording of the windows goal, 30 elsewhere), their
    starts and the per-channel checksum of them all, as MNE reads them."""
    out = os.path.join(folder, name + ".windows")
    if os.path.exists(out):
        return
    raw = mne.io.read_raw_fif(os.path.join(folder, name + "_raw.fif"), preload=False)
    nwin = 500 if name.startswith("f32_128ch_512Hz") else 30
    length = int(round(2 * raw.info["sfreq"]))
    wins = np.random.default_rng(11).integers(0, raw.n_times - length + 1, nwin)
    s = sum(sums(raw.get_data(start=a, stop=a + length)) for a in wins)
    with open(out + ".part", "w") as f:
        f.write("%d\n%s\n" % (nwin, " ".join(str(int(a)) for a in wins)))
        for v in s:
            f.write("%d\n" % v)
    os.replace(out + ".part", out)


def make_epochs(folder, name, shape):
    fmt, nep, nchan, ntimes = shape
    fname = os.path.join(folder, name + "-epo.fif")
    meta = os.path.join(folder, name + ".meta")
    if os.path.exists(meta):
        return
    if True:  # written again unless its .meta, written last, says it is complete
        rng = np.random.default_rng(zlib.crc32(name.encode()))
        info = mne.create_info([f"CH {i:03d}" for i in range(nchan)], 1000.0, "eeg")
        data = rng.standard_normal((nep, nchan, ntimes)) * 1e-5
        events = np.column_stack([1000 + (ntimes + 10) * np.arange(nep), np.zeros(nep, int), 1 + np.arange(nep) % 3])
        ep = mne.EpochsArray(data, info, events=events, tmin=-0.1, event_id={"a": 1, "b": 2, "c": 3})
        del data
        ep.save(fname, fmt=fmt, overwrite=True)
        del ep
    x = mne.read_epochs(fname, proj=False, preload=True).get_data()
    s = np.zeros(nchan, np.uint64)
    for e in range(nep):
        s += sums(x[e])
    with open(os.path.join(folder, name + ".sums"), "w") as f:
        for a in s:
            f.write("%d\n" % a)
    with open(meta, "w") as f:
        f.write("%d %d %d\n" % x.shape)


if __name__ == "__main__":
    folder = sys.argv[1]
    only = sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    for name, shape in RAW.items():
        if not only or name in only:
            make_raw(folder, name, shape)
            print("ready", name, flush=True)
    for name, shape in EPO.items():
        if not only or name in only:
            make_epochs(folder, name, shape)
            print("ready", name, flush=True)
    with open(os.path.join(folder, "shapes.txt"), "w") as f:
        for name in RAW:
            f.write("raw %s\n" % name)
        for name in EPO:
            f.write("epo %s\n" % name)
