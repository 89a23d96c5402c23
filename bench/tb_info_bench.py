#!/usr/bin/env python3
"""The files and MNE-Python's side of the toolbox info benchmark.

    python3 bench/tb_info_bench.py make OUTDIR
        writes the info shapes users bring, each with a short recording:
          neuromag_raw.fif  306 MEG + 3 stim + 60 EEG channels, HPI results
                            and measurement (5 coils), HPI subsystem, a
                            MaxFilter history (SSS info, cross-talk and
                            fine-calibration matrices), subject, device and
                            helium records, digitized points, projectors
          ctf_raw.fif       273 axial gradiometers and 29 reference channels
                            with long names, five compensation matrices of
                            273 x 29 (three CTF grades, two calibrated),
                            CTF head transform
          plain_raw.fif     64 EEG channels and nothing else
    python3 bench/tb_info_bench.py time FILE ...
        the best of a few runs of mne.io.read_info and of
        mne.io.read_raw_fif(preload=False) on each file (warm), printed as
        "file info_seconds open_seconds peak_growth_bytes" lines, the peak
        growth being that of the process's peak resident size over the
        first read_info and open of the file
"""
import os
import sys
import resource
import time

import numpy as np
import scipy.sparse
import mne
from mne.io.constants import FIFF

mne.set_log_level("ERROR")


def ident(a, secs):
    return dict(version=65540, machid=np.array([a, a + 1], np.int32), secs=secs, usecs=0)


def neuromag(rng):
    names = [f"MEG{i:04d}" for i in range(306)] + ["STI101", "STI201", "STI301"] + \
        [f"EEG{i:03d}" for i in range(60)]
    kinds = ["mag", "grad", "grad"] * 102 + ["stim"] * 3 + ["eeg"] * 60
    info = mne.create_info(names, 1000.0, kinds)
    dev_head = np.eye(4)
    dev_head[:3, 3] = [0.0, 0.01, 0.04]
    dp = [dict(kind=FIFF.FIFFV_POINT_HPI, ident=k + 1, r=rng.standard_normal(3).astype(np.float32),
               coord_frame=FIFF.FIFFV_COORD_UNKNOWN) for k in range(5)]
    coils = [dict(number=k + 1, epoch=rng.standard_normal((306, 40)).astype(np.float32),
                  slopes=rng.standard_normal(306).astype(np.float32),
                  corr_coeff=rng.random(306).astype(np.float32), coil_freq=293.0 + 10 * k)
             for k in range(5)]
    ctc = scipy.sparse.random(306, 306, density=0.05, format="csc", random_state=1, dtype=np.float32)
    with info._unlock():
        info["dev_head_t"] = mne.transforms.Transform("meg", "head", dev_head)
        info["hpi_results"] = [dict(dig_points=dp, order=np.arange(1, 6, dtype=np.int32),
                                    used=np.arange(1, 6, dtype=np.int32),
                                    moments=rng.standard_normal((5, 3)).astype(np.float32),
                                    goodness=rng.random(5).astype(np.float32), good_limit=0.98,
                                    dist_limit=0.005, accept=1,
                                    coord_trans=mne.transforms.Transform("meg", "head", dev_head))]
        info["hpi_meas"] = [dict(creator="acq", sfreq=1000.0, nchan=369, nave=1, ncoil=5,
                                 first_samp=0, last_samp=39, hpi_coils=coils)]
        info["hpi_subsystem"] = dict(ncoil=5, event_channel="STI201", hpi_coils=[
            dict(event_bits=np.array([2 ** k, 0, 2 ** k, 2 ** k], np.int32)) for k in range(5)])
        info["proc_history"] = [dict(
            block_id=ident(1, 1600000001), date=np.array([1600000002, 0], np.int32),
            experimenter="mf", creator="maxfilter",
            max_info=dict(
                sss_info=dict(job=1, frame=4, origin=np.array([0, 0, 0.04], np.float32),
                              in_order=8, out_order=3, nchan=306,
                              components=np.ones(95, np.int32), nfree=75,
                              hpi_g_limit=0.98, hpi_dist_limit=0.005),
                max_st=dict(),
                sss_ctc=dict(block_id=ident(3, 5), date=np.array([1500000000, 0], np.int32),
                             creator="ctc", decoupler=ctc, proj_items_chs=names[:306]),
                sss_cal=dict(cal_chans=np.c_[np.arange(306), np.full(306, 3012)].astype(np.int32),
                             cal_corrs=rng.standard_normal((306, 14)).astype(np.float32))))]
        info["subject_info"] = dict(id=1, his_id="S1", last_name="A", first_name="B",
                                    birthday=(1990, 1, 2), sex=1, hand=1)
        info["device_info"] = dict(type="TRIUX", model="306", serial="1", site="lab")
        info["helium_info"] = dict(he_level_raw=10.0, helium_level=70.0, orig_file_guid="g",
                                   meas_date=(1600000000, 0))
    raw = mne.io.RawArray(np.zeros((len(names), 100)), info)
    raw.set_montage(mne.channels.make_dig_montage(
        nasion=[0, 0.1, 0], lpa=[-0.08, 0, 0], rpa=[0.08, 0, 0],
        hsp=rng.standard_normal((100, 3)) * 0.05, coord_frame="head"), on_missing="ignore")
    raw.add_proj([mne.Projection(data=dict(nrow=1, ncol=102, row_names=None,
                                           col_names=names[0:306:3],
                                           data=rng.standard_normal((1, 102))),
                                 desc=f"mag-{k}", kind=1, active=False) for k in range(3)])
    return raw


def ctf(rng):
    meg = [f"M{'LR'[i % 2]}C{i:02d}-CTF-SENSOR-LONG" for i in range(273)]
    ref = [f"REF-{i:02d}-LONG-NAME-X" for i in range(29)]
    names = meg + ref
    kinds = ["mag"] * 273 + ["ref_meg"] * 29
    info = mne.create_info(names, 1200.0, kinds)
    for i, ch in enumerate(info["chs"]):
        ch["coil_type"] = FIFF.FIFFV_COIL_CTF_GRAD if i < 273 else FIFF.FIFFV_COIL_CTF_REF_MAG
        ch["cal"], ch["range"] = 1e-13 * (1 + i % 7), 1.0
    comps = []
    for k, (code, cal) in enumerate([(0x47314252, False), (0x47324252, False), (0x47334252, False),
                                     (0x47324252, True), (0x47334252, True)]):
        comps.append(dict(ctfkind=code, kind=0, save_calibrated=cal, rowcals=np.ones(273),
                          colcals=np.ones(29),
                          data=dict(nrow=273, ncol=29, row_names=meg, col_names=ref,
                                    data=rng.standard_normal((273, 29)).astype(np.float32))))
    with info._unlock():
        info["comps"] = comps
        info["dev_head_t"] = mne.transforms.Transform("meg", "head", np.eye(4))
        info["ctf_head_t"] = mne.transforms.Transform("ctf_head", "head", np.eye(4))
    return mne.io.RawArray(np.zeros((len(names), 100)), info)


def plain(rng):
    info = mne.create_info([f"EEG{i:03d}" for i in range(64)], 500.0, "eeg")
    return mne.io.RawArray(np.zeros((64, 100)), info)


def make(out):
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(0)
    for name, build in [("neuromag_raw.fif", neuromag), ("ctf_raw.fif", ctf), ("plain_raw.fif", plain)]:
        build(rng).save(os.path.join(out, name), overwrite=True)


def best(job, runs):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        job()
        times.append(time.perf_counter() - t)
    return min(times)


def timing(files):
    for f in files:
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        mne.io.read_info(f)
        mne.io.read_raw_fif(f, preload=False)
        grown = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024
        # Fewer runs of the opens that take long (one-sample buffers).
        t_open = best(lambda: mne.io.read_raw_fif(f, preload=False), 1)
        runs = 15 if t_open < 0.2 else 3
        t_info = best(lambda: mne.io.read_info(f), runs)
        t_open = min(t_open, best(lambda: mne.io.read_raw_fif(f, preload=False), runs))
        print(os.path.basename(f), repr(t_info), repr(t_open), grown)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        timing(sys.argv[2:])
