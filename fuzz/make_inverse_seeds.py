#!/usr/bin/env python3
"""Writes the inverse-operator seeds of fuzz_engine (fuzz/corpus/fuzz_engine/seed_inv_*).

fuzz_engine runs every whole-file reader of the engine on every image it
opens, the inverse reader among them. These seeds give it two tiny
operators, made with MNE-Python on the sensors and spaces of the anatomy
fixtures (tests/fixtures/make_anatomy_fixtures.py) at their smallest: a
free operator on two ico-1 'hemispheres' seen by 6 MEG and 4 EEG
channels (every prior, an average reference projector), and a fixed MEG
one without depth priors.

Input layout as in fuzz/fuzz_common.h: [image][control][L], here with no
control bytes (L = 0).

    python3 fuzz/make_inverse_seeds.py
"""
import os
import sys
import tempfile

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_anatomy_fixtures as fx  # noqa: E402

import mne  # noqa: E402
from mne.io.constants import FIFF  # noqa: E402
from mne.minimum_norm import make_inverse_operator, write_inverse_operator  # noqa: E402

mne.set_log_level("ERROR")
out_dir = os.path.join(here, "corpus", "fuzz_engine")


def main():
    info = fx.sensor_info(2, 4, seed=41)
    raw = mne.io.RawArray(np.zeros((len(info["ch_names"]), 2)), info)
    raw.set_eeg_reference(projection=True)
    info = raw.info
    rng = np.random.default_rng(42)
    noise = rng.standard_normal((len(info["ch_names"]), 500))
    scale = np.array([dict(mag=1e-13, grad=1e-11, eeg=1e-6)[t] for t in info.get_channel_types()])
    cov = mne.compute_raw_covariance(mne.io.RawArray(scale[:, None] * noise, info), method="empirical")
    surf = mne.SourceSpaces([fx.surface_space((-0.035, 0.0, 0.01), FIFF.FIFFV_MNE_SURF_LEFT_HEMI, grade=1),
                             fx.surface_space((0.035, 0.0, 0.01), FIFF.FIFFV_MNE_SURF_RIGHT_HEMI, grade=1)])
    sphere = mne.make_sphere_model(r0=(0.0, 0.0, 0.0), head_radius=0.09)
    with tempfile.TemporaryDirectory() as tmp:
        for short, meg, eeg, kw in (("free", True, True, dict(loose=1.0, depth=0.8)),
                                    ("fixed", True, False, dict(fixed=True, loose=0.0, depth=None))):
            fwd = mne.make_forward_solution(info, trans=fx.mri_head(), src=surf, bem=sphere,
                                            meg=meg, eeg=eeg, mindist=0.0)
            name = os.path.join(tmp, short + "-inv.fif")
            write_inverse_operator(name, make_inverse_operator(info, fwd, cov, **kw), overwrite=True)
            with open(name, "rb") as f:
                image = f.read()
            with open(os.path.join(out_dir, "seed_inv_" + short), "wb") as f:
                f.write(image + b"\x00")


if __name__ == "__main__":
    main()
