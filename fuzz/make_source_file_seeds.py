#!/usr/bin/env python3
"""Writes the source-estimate and label seeds of fuzz_engine
(fuzz/corpus/fuzz_engine/seed_srcf_*).

fuzz_engine decodes every image it is given as an .stc and a .w file of a
source estimate and as a label's text. These seeds give it the toolbox's
MNE-written estimates (surface halves, a half with unsorted vertices, an
empty half, a volume) and labels (written into build/fixtures by
tests/fixtures/make_source_file_fixtures.py: run scripts/test.sh, or that
script, first), each whole and one cut inside its data.

Input layout as in fuzz/fuzz_common.h: [image][control][L], here with no
control bytes (L = 0).

    python3 fuzz/make_source_file_seeds.py
"""
import os

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "build", "fixtures")
out_dir = os.path.join(here, "corpus", "fuzz_engine")

FILES = (("tb_sf_surf-lh.stc", "stc"), ("tb_sf_unsorted-rh.stc", "stc_unsorted"),
         ("tb_sf_lhonly-rh.stc", "stc_empty"), ("tb_sf_vol-vl.stc", "stc_vol"), ("tb_sf_one-lh.w", "w"),
         ("tb_sf_vol1-vl.w", "w_vol"), ("tb_sf_a-lh.label", "label"), ("lh.tb_sf_c.label", "label_c"))


def write(name, image):
    with open(os.path.join(out_dir, "seed_srcf_" + name), "wb") as f:
        f.write(image + b"\x00")


def main():
    for name, short in FILES:
        with open(os.path.join(fixtures, name), "rb") as f:
            image = f.read()
        write(short, image)
        write(short + "_cut", image[: len(image) * 3 // 4])


if __name__ == "__main__":
    main()
