#!/usr/bin/env python3
"""Writes the seeds of fuzz_engine for the annotation, digitization,
morph-map and BEM-solution readers (fuzz/corpus/fuzz_engine/seed_kind_*).

fuzz_engine runs every whole-file reader of the engine on every image it
opens. These seeds are the small files of the kinds' test fixtures
(tests/fixtures/make_kinds_fixtures.py), written with MNE-Python: annotations
with channel names (JSON) and a time origin, fiducials, a montage, a morph
map (sparse matrices by rows), and BEM solutions made as the fixtures' are
but on ico-0 spheres (12 vertices, so that the seeds stay small): one and
three layers, and OpenMEEG's packed form with its JSON description; one of
them gzipped too.

Written as make_anatomy_seeds.py writes its seeds (no control bytes).

    python3 fuzz/make_kinds_seeds.py
"""
import os
import sys
import tempfile

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_kinds_fixtures as fx  # noqa: E402
sys.path.insert(0, here)
import make_anatomy_seeds as anatomy_seeds  # noqa: E402

import mne  # noqa: E402
from mne.io.constants import FIFF  # noqa: E402


def main():
    with tempfile.TemporaryDirectory() as tmp:
        fx.out = tmp
        fx.write_annotations()
        fx.write_digs()
        fx.write_morph_maps()
        one = mne.make_bem_solution([fx.sphere(0, 0.08, FIFF.FIFFV_BEM_SURF_ID_BRAIN, 0.3)])
        mne.write_bem_solution(fx.path("one-bem-sol.fif"), one, overwrite=True)
        three = mne.make_bem_solution([fx.sphere(0, 0.09, FIFF.FIFFV_BEM_SURF_ID_HEAD, 0.33),
                                       fx.sphere(0, 0.085, FIFF.FIFFV_BEM_SURF_ID_SKULL, 0.0066),
                                       fx.sphere(0, 0.08, FIFF.FIFFV_BEM_SURF_ID_BRAIN, 0.3)])
        mne.write_bem_solution(fx.path("three-bem-sol.fif"), three, overwrite=True)
        one["solver"] = "openmeeg"
        one["solution"] = np.arange(12 * 13 // 2, dtype=np.float32)
        mne.write_bem_solution(fx.path("om-bem-sol.fif"), one, overwrite=True)
        anatomy_seeds.write_files(tmp, (("tb_k_orig-annot.fif", "annot", True), ("tb_k_mri-fiducials.fif", "fiducials", False),
                                        ("tb_k_head-dig.fif", "dig", False), ("tb_k_a-b-morph.fif", "morph", False),
                                        ("one-bem-sol.fif", "bem_sol", False), ("three-bem-sol.fif", "bem_sol3", False),
                                        ("om-bem-sol.fif", "bem_sol_packed", False)), "seed_kind_")


if __name__ == "__main__":
    main()
