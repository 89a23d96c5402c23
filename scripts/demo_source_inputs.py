#!/usr/bin/env python3
"""The source demo's own inputs, made with MNE-Python (no subject anatomy is
bundled): a full sensor layout (102 sites of a magnetometer and two planar
gradiometers, 60 EEG electrodes, two channels bad), two spherical
'hemispheres' of 642 sources each in use, a sphere-model forward solution,
and an evoked set simulated from one source of the left hemisphere (a
50 nAm peak at 100 ms along its normal) plus sensor noise of 60 averages,
with the noise covariance of that noise and an EEG average reference
projector. Deterministic; a few seconds.

    python3 scripts/demo_source_inputs.py OUTDIR
writes OUTDIR/demo_sources-ave.fif, -fwd.fif and -cov.fif.
"""
import os
import sys

import numpy as np
import mne
from mne.io.constants import FIFF

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_anatomy_fixtures as anat  # noqa: E402  (sensor layout, spheres, MRI-head transform)

mne.set_log_level("ERROR")
SCALE = dict(mag=2e-13, grad=5e-12, eeg=4e-6)


def main(out):
    os.makedirs(out, exist_ok=True)
    info = anat.sensor_info(102, 60)
    src = mne.SourceSpaces([anat.surface_space((-0.035, 0.0, 0.01), FIFF.FIFFV_MNE_SURF_LEFT_HEMI, grade=4),
                            anat.surface_space((0.035, 0.0, 0.01), FIFF.FIFFV_MNE_SURF_RIGHT_HEMI, grade=4)])
    sphere = mne.make_sphere_model(r0=(0.0, 0.0, 0.0), head_radius=0.09)
    fwd = mne.make_forward_solution(info, trans=anat.mri_head(), src=src, bem=sphere, meg=True, eeg=True,
                                    mindist=0.0)
    fwd_fixed = mne.convert_forward_solution(fwd, surf_ori=True, force_fixed=True, use_cps=True)
    # One active source: the used vertex of the left hemisphere nearest a
    # point on its outer side, along its normal.
    s0 = fwd_fixed["src"][0]
    rr = s0["rr"][s0["vertno"]]
    active = int(np.argmin(np.linalg.norm(rr - (s0["rr"][s0["vertno"]].mean(0) + [-0.02, 0.0, 0.015]), axis=1)))
    rng = np.random.default_rng(3)
    times = np.arange(-100, 301) / 1000.0
    wave = 50e-9 * np.exp(-0.5 * ((times - 0.1) / 0.02) ** 2)
    kinds = info.get_channel_types()
    scale = np.array([SCALE[k] for k in kinds])[:, None]
    picks = [fwd_fixed["info"]["ch_names"].index(n) for n in info["ch_names"]]
    signal = fwd_fixed["sol"]["data"][picks, active][:, None] * wave[None, :]
    nave = 60
    evoked = mne.EvokedArray(signal + scale * rng.standard_normal(signal.shape) / np.sqrt(nave), info,
                             tmin=times[0], nave=nave, comment="one source at 100 ms")
    evoked.set_eeg_reference(projection=True)
    noise = mne.io.RawArray(scale * rng.standard_normal((len(kinds), 20000)), info)
    noise.add_proj(evoked.info["projs"])
    cov = mne.compute_raw_covariance(noise, method="empirical")
    evoked.save(os.path.join(out, "demo_sources-ave.fif"), overwrite=True)
    mne.write_forward_solution(os.path.join(out, "demo_sources-fwd.fif"), fwd, overwrite=True)
    cov.save(os.path.join(out, "demo_sources-cov.fif"), overwrite=True)


if __name__ == "__main__":
    main(sys.argv[1])
