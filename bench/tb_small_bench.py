#!/usr/bin/env python3
"""MNE-Python's side of the small-file benchmark (bench/run-tb-small-bench.sh).

    python3 tb_small_bench.py make DIR
        writes the files once (those that exist are kept); see FILES
    python3 tb_small_bench.py time DIR OUT
        MNE's time of every job into OUT, a line a job: key, best seconds,
        runs timed (after a warm-up run; at least MIN_RUNS, more for short
        jobs, as tb_small_bench.m counts them)
    python3 tb_small_bench.py memory DIR KEY
        in this fresh process: the job's input made, one warm-up run, the
        peak resident size reset (/proc/self/clear_refs), one more run;
        prints how far the peak rose above the resident size before it, MB

MNE's own test files are not on this machine (Debian's python3-mne ships
no test data), so stand-ins of their shapes are made:
    test-eve.fif      33 events, 544 bytes (MNE's is 543)
    test-proj.fif     3 projectors (2 gradiometer, 1 magnetometer) computed
                      by compute_proj_raw on a 306-channel Neuromag layout
    test-cov.fif      a full 366-channel covariance (306 MEG, 60 EEG) with
                      those projectors and 2 bad channels
    small-src.fif.gz  two surface source spaces on ico-3 spheres, ico-2
                      vertices in use, with distances (the anatomy
                      fixtures' surfaces); small-src.fif the same, plain
and beside them:
    fsaverage-trans.fif, fsaverage-inner_skull-bem.fif   copied from MNE
    long-eve.fif      1000 events
    bench_10sets-ave.fif   the analysis benchmark's 10 evoked sets
    bench_1set-ave.fif     the first of them alone
    bench_20-epo.fif  20 epochs of the analysis benchmark's shape
    bench_5-epo.fif   5 epochs of that shape
    anatomy/          the anatomy fixtures: a 3-layer BEM, a volume source
                      space, small forward solutions and tb_big-fwd.fif, of
                      the anatomy benchmark's shape (306 channels, free
                      orientation) with 1200 sources instead of 8000
    small_raw.fif     10 s of the writers' benchmark's 316-channel, 1 kHz
                      recording, float, 1 s buffers
    fsaverage-fiducials.fif   copied from MNE
    bem3_ico3-bem-sol.fif   a three-layer BEM solution on ico-3 spheres (the
                      kinds fixtures' three-layer one, 1926 x 1926, 15 MB)
    kinds/            the fixtures of tests/fixtures/make_kinds_fixtures.py
                      (annotations, a montage, one- and three-layer BEM
                      solutions) and its morph map under
                      kinds/morph-maps/zor_a-zor_b-morph.fif, where
                      mne.read_morph_map and the peer look for it
The written files go to DIR/out.
"""
import os
import shutil
import subprocess
import sys
import time

import numpy as np
import mne
from mne.io.constants import FIFF

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_anatomy_fixtures as anatomy  # noqa: E402
import make_kinds_fixtures as kinds  # noqa: E402
import tb_analysis_bench as analysis  # noqa: E402
import tb_write_bench as writes  # noqa: E402

mne.set_log_level("ERROR")
MIN_RUNS, MIN_SECONDS, MAX_RUNS = 10, 0.2, 500
CROP = (2.0, 6.999)   # the crop zor_raw_save writes: samples 2001..7000


def make(d):
    os.makedirs(os.path.join(d, "out"), exist_ok=True)
    f = lambda name: os.path.join(d, name)
    for name in ("fsaverage-trans.fif", "fsaverage-inner_skull-bem.fif", "fsaverage-fiducials.fif"):
        if not os.path.exists(f(name)):
            shutil.copy(os.path.join(os.path.dirname(mne.__file__), "data", "fsaverage", name), f(name))
    for name, n in (("test-eve.fif", 33), ("long-eve.fif", 1000)):
        if not os.path.exists(f(name)):
            ev = np.c_[27977 + 731 * np.arange(n), np.zeros(n, int), 1 + np.arange(n) % 4]
            mne.write_events(f(name), ev, overwrite=True)
    if not (os.path.exists(f("test-proj.fif")) and os.path.exists(f("test-cov.fif"))):
        info = anatomy.sensor_info(102, 60)
        rng = np.random.default_rng(2)
        meg = mne.pick_types(info, meg=True)
        raw = mne.io.RawArray(1e-12 * rng.standard_normal((len(meg), 10000)), mne.pick_info(info, meg))
        projs = mne.compute_proj_raw(raw, n_grad=2, n_mag=1, n_eeg=0)
        mne.write_proj(f("test-proj.fif"), projs, overwrite=True)
        scale = np.array([{"mag": 1e-13, "grad": 1e-12, "eeg": 1e-6}[t] for t in info.get_channel_types()])
        a = rng.standard_normal((info["nchan"], 2 * info["nchan"])) * scale[:, None]
        cov = mne.Covariance(a @ a.T / a.shape[1], info["ch_names"], info["bads"], projs, a.shape[1] - 1)
        mne.write_cov(f("test-cov.fif"), cov, overwrite=True)
    if not os.path.exists(f("small-src.fif.gz")):
        src = anatomy.surface_spaces()
        mne.write_source_spaces(f("small-src.fif"), src, overwrite=True)
        mne.write_source_spaces(f("small-src.fif.gz"), src, overwrite=True)
    if not os.path.exists(f("anatomy/tb_big-fwd.fif")):
        subprocess.run([sys.executable, anatomy.__file__, f("anatomy")], check=True)
    if not os.path.exists(f("kinds/morph-maps/zor_a-zor_b-morph.fif")):
        subprocess.run([sys.executable, os.path.join(here, "..", "tests", "fixtures", "make_kinds_fixtures.py"),
                        f("kinds")], check=True)
        os.makedirs(f("kinds/morph-maps"), exist_ok=True)
        shutil.copy(f("kinds/tb_k_a-b-morph.fif"), f("kinds/morph-maps/zor_a-zor_b-morph.fif"))
    analysis.make_evoked(f("bench_10sets-ave.fif"))
    if not os.path.exists(f("bench_1set-ave.fif")):
        first = mne.read_evokeds(f("bench_10sets-ave.fif"), baseline=None, proj=False)[:1]
        mne.write_evokeds(f("bench_1set-ave.fif"), first, overwrite=True)
    analysis.make_epochs(f("bench_20-epo.fif"), 20)
    analysis.make_epochs(f("bench_5-epo.fif"), 5)
    if not os.path.exists(f("small_raw.fif")):
        writes.recording(10).save(f("small_raw.fif"), fmt="single", buffer_size_sec=1.0, overwrite=True)
    if not os.path.exists(f("bem3_ico3-bem-sol.fif")):
        head, skull, brain = FIFF.FIFFV_BEM_SURF_ID_HEAD, FIFF.FIFFV_BEM_SURF_ID_SKULL, FIFF.FIFFV_BEM_SURF_ID_BRAIN
        three = [kinds.sphere(3, 0.09, head, 0.33, (1.0, 1.05, 0.95)),
                 kinds.sphere(3, 0.085, skull, 0.0066, (1.0, 1.05, 0.95)),
                 kinds.sphere(3, 0.08, brain, 0.3, (1.0, 1.05, 0.95))]
        mne.write_bem_solution(f("bem3_ico3-bem-sol.fif"), mne.make_bem_solution(three), overwrite=True)


# Readers: key -> (file, job on the file's path).
READERS = {
    "events": ("test-eve.fif", mne.read_events),
    "events_long": ("long-eve.fif", mne.read_events),
    "trans": ("fsaverage-trans.fif", mne.read_trans),
    "proj": ("test-proj.fif", mne.read_proj),
    "cov": ("test-cov.fif", mne.read_cov),
    "bem": ("fsaverage-inner_skull-bem.fif", mne.read_bem_surfaces),
    "bem3": ("anatomy/tb_bem3-bem.fif", mne.read_bem_surfaces),
    "src_gz": ("small-src.fif.gz", mne.read_source_spaces),
    "src": ("small-src.fif", mne.read_source_spaces),
    "src_vol": ("anatomy/tb_vol-src.fif", mne.read_source_spaces),
    "fwd": ("anatomy/tb_free-fwd.fif", mne.read_forward_solution),
    "fwd306": ("anatomy/tb_big-fwd.fif", mne.read_forward_solution),
    "evoked": ("bench_10sets-ave.fif", lambda p: mne.read_evokeds(p, baseline=None, proj=False)),
    "evoked_1": ("bench_1set-ave.fif", lambda p: mne.read_evokeds(p, baseline=None, proj=False)),
    "epochs": ("bench_20-epo.fif", lambda p: mne.read_epochs(p, proj=False, preload=True).get_data()),
    "epochs_5": ("bench_5-epo.fif", lambda p: mne.read_epochs(p, proj=False, preload=True).get_data()),
    "info": ("small_raw.fif", mne.io.read_info),
    "raw_open": ("small_raw.fif", lambda p: mne.io.read_raw_fif(p, preload=False)),
    "annotations": ("kinds/tb_k_orig-annot.fif", mne.read_annotations),
    "dig": ("kinds/tb_k_head-dig.fif", lambda p: mne.channels.read_dig_fif(p).dig),
    "fiducials": ("fsaverage-fiducials.fif", mne.io.read_fiducials),
    "morph_map": ("kinds/morph-maps/zor_a-zor_b-morph.fif",
                  lambda p: mne.read_morph_map("zor_a", "zor_b", subjects_dir=os.path.dirname(os.path.dirname(p)))),
    "bem_solution": ("kinds/tb_k_bem1-bem-sol.fif", mne.read_bem_solution),
    "bem_solution3": ("kinds/tb_k_bem3-bem-sol.fif", mne.read_bem_solution),
    "bem_solution_ico3": ("bem3_ico3-bem-sol.fif", mne.read_bem_solution),
}

# Writers: key -> (the reader whose file's content is written, the name
# written in DIR/out, job on (content, path)).
WRITERS = {
    "write_events": ("events", "mne_events-eve.fif", lambda x, p: mne.write_events(p, x, overwrite=True)),
    "write_events_long": ("events_long", "mne_long-eve.fif", lambda x, p: mne.write_events(p, x, overwrite=True)),
    "write_trans": ("trans", "mne-trans.fif", lambda x, p: mne.write_trans(p, x, overwrite=True)),
    "write_proj": ("proj", "mne-proj.fif", lambda x, p: mne.write_proj(p, x, overwrite=True)),
    "write_cov": ("cov", "mne-cov.fif", lambda x, p: mne.write_cov(p, x, overwrite=True)),
    "write_evoked": ("evoked", "mne-ave.fif", lambda x, p: mne.write_evokeds(p, x, overwrite=True)),
    "write_epochs": ("epochs", "mne-epo.fif", lambda x, p: x.save(p, overwrite=True)),
    "write_raw": ("raw_open", "mne_raw.fif", lambda x, p: x.save(p, fmt="single", buffer_size_sec=1.0,
                                                                 overwrite=True)),
    "raw_save": ("raw_open", "mne_crop_raw.fif", lambda x, p: x.save(p, tmin=CROP[0], tmax=CROP[1],
                                                                      overwrite=True)),
    "write_annotations": ("annotations", "mne-annot.fif", lambda x, p: x.save(p, overwrite=True)),
    "write_fiducials": ("fiducials", "mne-fiducials.fif",
                        lambda x, p: mne.io.write_fiducials(p, x[0], x[1], overwrite=True)),
    "write_bem": ("bem3", "mne-bem.fif", lambda x, p: mne.write_bem_surfaces(p, x, overwrite=True)),
    "write_bem_solution": ("bem_solution", "mne-bem-sol.fif",
                           lambda x, p: mne.write_bem_solution(p, x, overwrite=True)),
    "write_bem_large": ("bem", "mne_large-bem.fif", lambda x, p: mne.write_bem_surfaces(p, x, overwrite=True)),
    "write_bem_solution3": ("bem_solution3", "mne3-bem-sol.fif",
                            lambda x, p: mne.write_bem_solution(p, x, overwrite=True)),
    "write_bem_solution_ico3": ("bem_solution_ico3", "mne_ico3-bem-sol.fif",
                                lambda x, p: mne.write_bem_solution(p, x, overwrite=True)),
}

# The content a writer is given, where it is not what the reader gives.
CONTENT = {
    "write_epochs": lambda p: mne.read_epochs(p, proj=False, preload=True),
    "write_raw": lambda p: mne.io.read_raw_fif(p, preload=True),
}


def job(d, key):
    """The job KEY as a call without arguments, its input already made, and
    the file it writes (None for a reader)."""
    if key in READERS:
        name, fn = READERS[key]
        path = os.path.join(d, name)
        return (lambda: fn(path)), None
    reader, name, fn = WRITERS[key]
    source, read = READERS[reader]
    x = CONTENT.get(key, read)(os.path.join(d, source))
    out = os.path.join(d, "out", name)
    return (lambda: fn(x, out)), out


def run(fn, out):
    """A run of a job: a writer writes a new file, as a user's first write
    does (overwriting one costs more on ext4, which flushes a file truncated
    and written again), so the last run's file is removed first, untimed."""
    if out is not None and os.path.exists(out):
        os.remove(out)
    t0 = time.perf_counter()
    fn()
    return time.perf_counter() - t0


def best(fn, out):
    run(fn, out)
    t, runs, spent = np.inf, 0, 0.0
    while runs < MIN_RUNS or (spent < MIN_SECONDS and runs < MAX_RUNS):
        dt = run(fn, out)
        t, runs, spent = min(t, dt), runs + 1, spent + dt
    return t, runs


def memory(d, key):
    fn, out = job(d, key)
    run(fn, out)
    if out is not None:
        os.remove(out)
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    rss = writes.status_kb("VmRSS")
    fn()
    print(f"{(writes.status_kb('VmHWM') - rss) / 1024:.2f}")


def timing(d, out):
    with open(out, "w") as f:
        for key in list(READERS) + list(WRITERS):
            t, runs = best(*job(d, key))
            f.write(f"{key} {t:.7f} {runs}\n")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "time":
        timing(sys.argv[2], sys.argv[3])
    else:
        memory(sys.argv[2], sys.argv[3])
