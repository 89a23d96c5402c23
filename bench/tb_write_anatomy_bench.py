#!/usr/bin/env python3
"""MNE-Python's side of the anatomy writers' benchmark
(bench/run-tb-write-anatomy-bench.sh).

    python3 tb_write_anatomy_bench.py make DIR [smoke]   the input files,
        once (with 'smoke' every shape is shrunk to seconds of work):
          fwd_small-fwd.fif   42 channels x 588 free sources (the free
                              fixture's shape: one slice of ours)
          fwd_meg-fwd.fif     306 MEG channels x 8000 free sources
                              (24000 columns, 29 MB as floats)
          fwd_megeeg-fwd.fif  306 MEG + 60 EEG channels x 20000 free
                              sources (60000 columns, 88 MB: MEG rows
                              picked out of the joined solution)
          fwd_fixed-fwd.fif   306 MEG channels x 2 x 2561 fixed sources
                              on two ico-5 spheres (every fourth vertex
                              in use; with their surfaces)
          src_dist-src.fif    two ico-5 surfaces (2 x 10242 points, every
                              fourth in use) with nearest-vertex data and
                              distances to 7 mm
          src_vol-src.fif     a 5 mm volume grid in a 9 cm sphere with its
                              neighbour lists and an interpolator
    python3 tb_write_anatomy_bench.py time DIR OUT   MNE's write of each
        file's content (best of REPEAT runs; what MNE's reader gives of it,
        read before the clock starts) into OUT, a line a job: name seconds
    python3 tb_write_anatomy_bench.py memory DIR NAME   the growth of the
        peak resident size (MB) over MNE's write of one file, in this
        (fresh) process
The written files go to DIR/out and are removed after each job.
"""
import os
import sys
import time

import numpy as np
import mne
from mne.io.constants import FIFF

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
import make_anatomy_fixtures as fixtures  # noqa: E402

mne.set_log_level("ERROR")
REPEAT = 3
NAMES = ["fwd_small-fwd.fif", "fwd_meg-fwd.fif", "fwd_megeeg-fwd.fif", "fwd_fixed-fwd.fif",
         "src_dist-src.fif", "src_vol-src.fif"]


def sphere_points(n, seed):
    rng = np.random.default_rng(seed)
    nn = rng.standard_normal((n, 3))
    nn /= np.linalg.norm(nn, axis=1, keepdims=True)
    rr = nn * (0.065 * rng.uniform(0.2, 1, (n, 1)) ** (1 / 3))
    return mne.setup_volume_source_space(pos=dict(rr=rr, nn=nn))


def surfaces(grade, dist):
    """Two 'hemispheres': ico spheres of 3 cm with every fourth vertex in
    use and the nearest used vertex of every vertex."""
    from scipy.spatial import cKDTree
    src = []
    for x, sid in ((-0.035, 101), (0.035, 102)):
        center = np.array([x, 0.0, 0.01])
        rr, tris = fixtures.sphere_surface(grade, 0.03, center=center)
        nn = (rr - center) / 0.03
        inuse = np.zeros(len(rr), np.int64)
        inuse[::4] = 1
        vertno = np.where(inuse)[0]
        near_dist, k = cKDTree(rr[vertno]).query(rr)
        src.append(dict(type="surf", id=sid, coord_frame=FIFF.FIFFV_COORD_MRI, np=len(rr), ntri=len(tris),
                        rr=rr, nn=nn, tris=tris, inuse=inuse, nuse=len(vertno), vertno=vertno,
                        use_tris=None, nuse_tri=0, nearest=vertno[k], nearest_dist=near_dist,
                        dist=None, dist_limit=None, subject_his_id="zor_sphere", pinfo=None,
                        patch_inds=None))
    src = mne.SourceSpaces(src)
    if dist:
        mne.add_source_space_distances(src, dist_limit=0.007)
    return src


def make(d, smoke):
    os.makedirs(os.path.join(d, "out"), exist_ok=True)
    sphere = mne.make_sphere_model(r0=(0.0, 0.0, 0.0), head_radius=0.09)
    path = lambda name: os.path.join(d, name)  # noqa: E731
    n_meg, n_megeeg, grade = (1000, 2000, 3) if smoke else (8000, 20000, 5)
    mne.write_source_spaces(path("src_dist-src.fif"), surfaces(grade, True), overwrite=True)
    vol = fixtures.volume_space(pos=15.0 if smoke else 5.0, radius=0.09)
    mne.write_source_spaces(path("src_vol-src.fif"), vol, overwrite=True)
    small = mne.SourceSpaces(list(fixtures.surface_spaces()) + list(fixtures.volume_space()))
    jobs = [("fwd_small-fwd.fif", fixtures.sensor_info(12, 6), small, True, True),
            ("fwd_meg-fwd.fif", fixtures.sensor_info(102, 0), sphere_points(n_meg, 1), True, False),
            ("fwd_megeeg-fwd.fif", fixtures.sensor_info(102, 60), sphere_points(n_megeeg, 2), True, True),
            ("fwd_fixed-fwd.fif", fixtures.sensor_info(102, 0), surfaces(grade, False), True, False)]
    for name, info, src, meg, eeg in jobs:
        fwd = mne.make_forward_solution(info, trans=fixtures.mri_head(), src=src, bem=sphere,
                                        meg=meg, eeg=eeg, mindist=0.0)
        if name == "fwd_fixed-fwd.fif":
            fwd = mne.convert_forward_solution(fwd, surf_ori=True, force_fixed=True)
            fwd["_orig_source_ori"] = FIFF.FIFFV_MNE_FIXED_ORI
            fwd["_orig_sol"] = fwd["sol"]["data"].copy()
        mne.write_forward_solution(path(name), fwd, overwrite=True)


def read(name):
    if name.endswith("-src.fif"):
        return mne.read_source_spaces(name)
    return mne.read_forward_solution(name)


def write(name, obj, out):
    if name.endswith("-src.fif"):
        mne.write_source_spaces(out, obj, overwrite=True)
    else:
        mne.write_forward_solution(out, obj, overwrite=True)


def timing(d, out_file):
    lines = []
    for name in NAMES:
        obj = read(os.path.join(d, name))
        out = os.path.join(d, "out", "mne_" + name)
        best = np.inf
        for _ in range(REPEAT):
            t = time.perf_counter()
            write(name, obj, out)
            best = min(best, time.perf_counter() - t)
            os.remove(out)
        lines.append("%s %.6f" % (name, best))
    with open(out_file, "w") as f:
        f.write("\n".join(lines) + "\n")


def status_kb(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    raise RuntimeError("no %s in /proc/self/status" % key)


def memory(d, name):
    obj = read(os.path.join(d, name))
    out = os.path.join(d, "out", "mem_" + name)
    before = status_kb("VmHWM")
    write(name, obj, out)
    grown = status_kb("VmHWM") - before
    os.remove(out)
    print("%.1f" % (grown / 1024))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "smoke")
    elif sys.argv[1] == "time":
        timing(sys.argv[2], sys.argv[3])
    else:
        memory(sys.argv[2], sys.argv[3])
