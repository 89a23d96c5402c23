#!/usr/bin/env python3
"""The demo's check of a copy written by the toolbox, with MNE-Python.

    python3 demo_mne_check.py ORIGINAL COPY START STOP

COPY is what zor_raw_save wrote of samples START to STOP - 1 (0-based,
counted from the first sample) of every channel of ORIGINAL, in the
original's own sample format. MNE-Python reads both files; the copy must
hold exactly the samples MNE reads from the original in that range, and
the same main info fields (channels and their records, sampling rate,
filters, bad channels, measurement date, projectors, digitized points,
device-to-head transform) with the first sample and the annotations of the
original cropped to the range. Prints what it compared; exits 0 when
everything agrees, 3 when something differs (or MNE cannot read the
copy), 4 when MNE reads the copy but not the original (a damaged file that
the toolbox reads), 2 when MNE-Python or NumPy is missing.
"""
import sys

try:
    import numpy as np
    import mne
except ImportError as err:
    print(f"  {err}")
    sys.exit(2)

mne.set_log_level("ERROR")
original, copy, start, stop = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
try:
    b = mne.io.read_raw_fif(copy, preload=True)
except Exception as err:
    print(f"  MNE-Python cannot read the copy: {type(err).__name__}: {err}")
    sys.exit(3)
try:
    a = mne.io.read_raw_fif(original, preload=False)
except Exception as err:          # MNE refuses some damaged files the toolbox recovers
    print(f"  MNE-Python reads the copy: {b.info['nchan']} channels, FIFF samples {b.first_samp} to "
          f"{b.last_samp}, {len(b.annotations)} annotations; it cannot read the original "
          f"({type(err).__name__}: {err}), so there is nothing to compare the copy with")
    sys.exit(4)
differ = []

ours = b.get_data()
theirs = a.get_data(start=start, stop=stop)
if ours.shape != theirs.shape:
    differ.append(f"data: {ours.shape[0]} x {ours.shape[1]} against {theirs.shape[0]} x {theirs.shape[1]}")
elif not np.array_equal(ours, theirs):
    worst = np.unravel_index(np.argmax(np.abs(ours - theirs)), ours.shape)
    differ.append(f"data: {np.count_nonzero(ours != theirs)} values differ, the most at "
                  f"{b.ch_names[worst[0]]} sample {worst[1]}")
if b.first_samp != a.first_samp + start:
    differ.append(f"first_samp {b.first_samp}, not {a.first_samp + start}")

CH_KEYS = ("ch_name", "kind", "coil_type", "unit", "unit_mul", "cal", "range", "coord_frame", "loc")


def same(x, y):
    if isinstance(x, np.ndarray) or isinstance(y, np.ndarray):
        x, y = np.asarray(x), np.asarray(y)
        return x.shape == y.shape and bool(np.all((x == y) | (np.isnan(x) & np.isnan(y))))
    return x == y


ia, ib = a.info, b.info
for key in ("sfreq", "nchan", "ch_names", "bads", "highpass", "lowpass", "meas_date",
            "description", "experimenter", "line_freq"):
    if not same(ia[key], ib[key]):
        differ.append(f"info {key}: {ib[key]!r}, not {ia[key]!r}")
if ia["nchan"] == ib["nchan"]:
    for ca, cb in zip(ia["chs"], ib["chs"]):
        keys = [k for k in CH_KEYS if not same(ca[k], cb[k])]
        if keys:
            differ.append(f"channel {ca['ch_name']}: {', '.join(keys)}")
            break
for key, describe in (("projs", lambda p: [(x["desc"], x["active"], x["data"]["data"].tolist()) for x in p]),
                      ("dig", lambda d: [(x["kind"], x["ident"], x["r"].tolist()) for x in (d or [])]),
                      ("dev_head_t", lambda t: None if t is None else t["trans"].tolist())):
    if describe(ia[key]) != describe(ib[key]):
        differ.append(f"info {key}")

crop = a.copy().crop(tmin=start / a.info["sfreq"], tmax=(stop - 1) / a.info["sfreq"], include_tmax=True)
ea, eb = crop.annotations, b.annotations
if (len(ea) != len(eb) or list(ea.description) != list(eb.description)
        or not np.allclose(ea.onset, eb.onset, atol=1e-6, rtol=0)
        or not np.allclose(ea.duration, eb.duration, atol=1e-6, rtol=0)):
    differ.append(f"annotations: {len(eb)} against {len(ea)} in the original's range")

print(f"  MNE-Python reads the copy: {ib['nchan']} channels, FIFF samples {b.first_samp} to {b.last_samp}, "
      f"{len(eb)} annotations")
if differ:
    print("  the copy and the original DISAGREE:")
    for d in differ:
        print(f"    {d}")
    sys.exit(3)
print(f"  the copy and the original agree: {ours.size} samples exactly, the channel records, "
      f"sfreq, filters, bads, date, projectors, digitized points, device-to-head transform, "
      f"first_samp and annotations")
