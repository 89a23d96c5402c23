#!/usr/bin/env python3
"""Writes the anatomy seeds of fuzz_engine (fuzz/corpus/fuzz_engine/seed_anat_*).

fuzz_engine runs every whole-file reader of the engine on every image it
opens, the BEM and source-space readers among them. These seeds give them
small files of each kind, written with MNE-Python by the generators of the
anatomy fixtures (tests/fixtures/make_anatomy_fixtures.py) at small sizes: a
BEM surface with normals and two without, surface source spaces with use
triangles, nearest points and distances, a volume space with its grid
transforms, interpolator and neighbour lists, and a discrete space; the
source-space files gzipped too.

Input layout as in fuzz/fuzz_common.h: [image][control][L], here with no
control bytes (L = 0).

    python3 fuzz/make_anatomy_seeds.py
"""
import gzip
import os
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_anatomy_fixtures as fx  # noqa: E402

import mne  # noqa: E402
from mne.io.constants import FIFF  # noqa: E402

out_dir = os.path.join(here, "corpus", "fuzz_engine")


def write(name, image, prefix="seed_anat_"):
    with open(os.path.join(out_dir, prefix + name), "wb") as f:
        f.write(image + b"\x00")


def write_files(folder, files, prefix="seed_anat_"):
    """Seeds of the files (name in folder, seed name, also gzipped) given."""
    for name, short, packed in files:
        with open(os.path.join(folder, name), "rb") as f:
            image = f.read()
        write(short, image, prefix)
        if packed:
            write(short + "_gz", gzip.compress(image, mtime=0), prefix)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        fx.out = tmp
        fx.write_bems()
        rr, tris = fx.sphere_surface(1, 0.08)
        s = mne.surface.complete_surface_info(
            dict(id=FIFF.FIFFV_BEM_SURF_ID_BRAIN, sigma=0.3, coord_frame=FIFF.FIFFV_COORD_MRI, rr=rr,
                 tris=tris, np=len(rr), ntri=len(tris)), copy=False)
        mne.write_bem_surfaces(fx.path("one-bem.fif"),
                               [dict(id=s["id"], sigma=s["sigma"], coord_frame=s["coord_frame"], rr=rr,
                                     tris=tris, nn=s["nn"], np=len(rr), ntri=len(tris))], overwrite=True)
        surf = mne.SourceSpaces([fx.surface_space((-0.035, 0.0, 0.01), FIFF.FIFFV_MNE_SURF_LEFT_HEMI, grade=1),
                                 fx.surface_space((0.035, 0.0, 0.01), FIFF.FIFFV_MNE_SURF_RIGHT_HEMI, grade=1)])
        mne.add_source_space_distances(surf, dist_limit=0.03)   # past the neighbours of the 12 in use
        mne.write_source_spaces(fx.path("surf-src.fif"), surf, overwrite=True)
        mne.write_source_spaces(fx.path("vol-src.fif"), fx.volume_space(pos=20.0, radius=0.03), overwrite=True)
        mne.write_source_spaces(fx.path("discrete-src.fif"), fx.discrete_space(), overwrite=True)
        write_files(tmp, (("one-bem.fif", "bem_normals", False), ("tb_nonormals-bem.fif", "bem_bare", False),
                          ("surf-src.fif", "src_surf", True), ("vol-src.fif", "src_vol", True),
                          ("discrete-src.fif", "src_discrete", False)))


if __name__ == "__main__":
    main()
