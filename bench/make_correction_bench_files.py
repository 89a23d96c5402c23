#!/usr/bin/env python3
"""Writes the recordings of the corrections benchmark with MNE-Python (once:
files that exist are kept), in the shape of the raw benchmark's 316-channel
1 kHz recordings with 1 s buffers:

  corr_nm_<MB>MB_raw.fif   Neuromag-like, int16: 102 magnetometers, 204
                           planar gradiometers, 8 EEG, an EOG and a stimulus
                           channel; two bad MEG channels; six inactive SSP
                           projectors on the MEG channels (three on the
                           magnetometers, three on the gradiometers, as ECG
                           and EOG projections are) and an average EEG
                           reference
  corr_ctf_<MB>MB_raw.fif  CTF-like, float: 272 axial gradiometers at
                           compensation grade 3, 26 reference channels, 16
                           EEG, an EOG and a stimulus channel; compensation
                           matrices of grades 1, 2 and 3 (272 rows, the 26
                           references as columns); one MEG projector

<MB> is the size asked for (the recording's length follows from it).

    python3 bench/make_correction_bench_files.py DATADIR MB ...
"""
import os
import sys

import numpy as np
import mne
from mne.io.constants import FIFF

mne.set_log_level("ERROR")
SFREQ = 1000.0


def neuromag(n, rng):
    names, kinds = [], []
    for k in range(102):
        names += [f"MEG {k:03d}1", f"MEG {k:03d}2", f"MEG {k:03d}3"]
        kinds += ["mag", "grad", "grad"]
    names += [f"EEG {k:03d}" for k in range(1, 9)] + ["EOG 061", "STI 014"]
    kinds += ["eeg"] * 8 + ["eog", "stim"]
    info = mne.create_info(names, SFREQ, kinds)
    for i, ch in enumerate(info["chs"]):
        if kinds[i] == "mag":
            ch["coil_type"], ch["cal"], ch["range"] = 3024, 1e-13, 1.0
        elif kinds[i] == "grad":
            ch["coil_type"], ch["cal"], ch["range"] = 3012, 3e-12, 1.0
        elif kinds[i] != "stim":
            ch["cal"], ch["range"] = 1e-6, 1.0
    data = rng.integers(-20000, 20000, (len(names), n), dtype=np.int16).astype(float)
    data *= np.array([ch["cal"] * ch["range"] for ch in info["chs"]])[:, None]
    data[-1] = ((np.arange(n) // 1000) % 4 == 1) * 5.0
    raw = mne.io.RawArray(data, info, first_samp=3000)
    del data
    raw.info["bads"] = ["MEG 0102", "MEG 0503"]
    projs = []
    for kind, sel in (("mag", slice(0, 306, 3)), ("grad", [i for i in range(306) if i % 3])):
        chans = np.array(names[:306])[sel].tolist()
        for j in range(3):
            v = rng.standard_normal((1, len(chans)))
            projs.append(mne.Projection(
                data=dict(nrow=1, ncol=len(chans), row_names=None, col_names=chans,
                          data=v / np.linalg.norm(v)),
                desc=f"{kind}-ssp-{j}", kind=FIFF.FIFFV_PROJ_ITEM_FIELD, active=False))
    projs.append(mne.Projection(
        data=dict(nrow=1, ncol=8, row_names=None, col_names=names[306:314],
                  data=np.full((1, 8), 1 / np.sqrt(8))),
        desc="Average EEG reference", kind=FIFF.FIFFV_PROJ_ITEM_EEG_AVREF, active=False))
    with raw.info._unlock():
        raw.info["projs"] = projs
    return raw


def ctf(n, rng):
    meg = [f"M{k:03d}-4408" for k in range(272)]
    refs = [f"R{k:02d}-4408" for k in range(26)]
    names = meg + refs + [f"EEG{k:03d}" for k in range(16)] + ["EOG001", "UPPT001"]
    kinds = ["mag"] * 272 + ["ref_meg"] * 26 + ["eeg"] * 16 + ["eog", "stim"]
    info = mne.create_info(names, SFREQ, kinds)
    for i, ch in enumerate(info["chs"]):
        if kinds[i] == "mag":
            ch["coil_type"] = FIFF.FIFFV_COIL_CTF_GRAD + (3 << 16)
        elif kinds[i] == "ref_meg":
            ch["coil_type"] = FIFF.FIFFV_COIL_CTF_REF_MAG
    data = rng.standard_normal((len(names), n))
    data[:272] *= 3e-13
    data[272:298] *= 1e-11
    data[298:315] *= 1e-5
    data[-1] = ((np.arange(n) // 1000) % 4 == 1) * 5.0
    raw = mne.io.RawArray(data, info, first_samp=3000)
    del data

    def comp(grade):
        d = (0.02 * rng.standard_normal((272, 26))).astype(np.float32)
        return dict(ctfkind=[0x47314252, 0x47324252, 0x47334252][grade - 1], kind=grade,
                    save_calibrated=True, rowcals=np.ones(272), colcals=np.ones(26),
                    data=dict(nrow=272, ncol=26, row_names=meg, col_names=refs, data=d))
    v = rng.standard_normal((1, 272))
    with raw.info._unlock():
        raw.info["comps"] = [comp(1), comp(2), comp(3)]
        raw.info["projs"] = [mne.Projection(
            data=dict(nrow=1, ncol=272, row_names=None, col_names=meg, data=v / np.linalg.norm(v)),
            desc="ctf-ssp", kind=FIFF.FIFFV_PROJ_ITEM_FIELD, active=False)]
    raw.info["bads"] = ["M010-4408"]
    return raw


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for mb in sys.argv[2:]:
        for kind, make, fmt, width in (("nm", neuromag, "short", 2), ("ctf", ctf, "single", 4)):
            fname = os.path.join(folder, f"corr_{kind}_{mb}MB_raw.fif")
            if os.path.exists(fname):
                continue
            n = max(2000, int(float(mb) * 1e6 / (316 * width)))
            raw = make(n, np.random.default_rng(int(float(mb) * 10) + width))
            part = fname + ".part.fif"
            raw.save(part, fmt=fmt, buffer_size_sec=1.0, overwrite=True)
            os.replace(part, fname)


main()
