#!/usr/bin/env python3
"""Writes the open and whole-file reader seeds of fuzz_engine (fuzz/corpus/fuzz_engine/seed_open_*).

fuzz_engine opens every image as a file's bytes in one call, plain or
gzipped, and runs the engine's whole-file readers on it. These seeds give it
the toolbox's event, transformation, projector, covariance (full,
diagonal, and full with an eigen decomposition), evoked (matrix and old-pack
data) and epochs fixtures (written into
build/fixtures by tests/fixtures/make_analysis_fixtures.py: run
scripts/test.sh, or that script, first), each plain, gzipped, gzipped in two
members and gzipped then cut short, and a file cut after its
transformation.

Input layout as in fuzz/fuzz_common.h: [image][control][L], here with no
control bytes (L = 0).

    python3 fuzz/make_open_seeds.py
"""
import gzip
import os

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "build", "fixtures")
out_dir = os.path.join(here, "corpus", "fuzz_engine")


def write(name, image):
    with open(os.path.join(out_dir, "seed_open_" + name), "wb") as f:
        f.write(image + b"\x00")


def main():
    for name, short in (("tb_events-eve.fif", "events"), ("tb_head-trans.fif", "trans"),
                        ("tb_ssp-proj.fif", "proj"), ("tb_full-cov.fif", "cov"), ("tb_diag-cov.fif", "cov_diag"),
                        ("tb_eig-cov.fif", "cov_eig"), ("tb_evoked-ave.fif", "evoked"),
                        ("tb_oldpack-ave.fif", "oldpack"), ("tb_epochs_double-epo.fif", "epochs")):
        with open(os.path.join(fixtures, name), "rb") as f:
            image = f.read()
        packed = gzip.compress(image, mtime=0)
        half = len(image) // 2
        write(short, image)
        write(short + "_gz", packed)
        write(short + "_gz_members", gzip.compress(image[:half], mtime=0) + gzip.compress(image[half:], mtime=0))
        write(short + "_gz_cut", packed[: len(packed) * 2 // 3])
        if short == "trans":
            write("trans_cut_after", image[:-1])
    for name, short in (("tb_raw_short.fif", "raw"), ("tb_nodate_raw.fif", "raw_nodate"),
                        ("tb_epochs-epo.fif", "epochs_split")):
        with open(os.path.join(fixtures, name), "rb") as f:
            write(short, f.read())


if __name__ == "__main__":
    main()
