#!/usr/bin/env python3
"""Writes the source-estimate and label seeds of fuzz_engine
(fuzz/corpus/fuzz_engine/seed_srcf_*).

fuzz_engine decodes every image it is given as an .stc and a .w file of a
source estimate and as a label's text. These seeds give it the toolbox's
MNE-written estimates (surface halves, a half with unsorted vertices, an
empty half, a volume) and labels (written into build/fixtures by
tests/fixtures/make_source_file_fixtures.py: run scripts/test.sh, or that
script, first), each whole and cut inside its data.

Written as make_anatomy_seeds.py writes its seeds (no control bytes).

    python3 fuzz/make_source_file_seeds.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import make_anatomy_seeds as anatomy_seeds  # noqa: E402

fixtures = os.path.join(here, "..", "build", "fixtures")
FILES = (("tb_sf_surf-lh.stc", "stc"), ("tb_sf_unsorted-rh.stc", "stc_unsorted"),
         ("tb_sf_lhonly-rh.stc", "stc_empty"), ("tb_sf_vol-vl.stc", "stc_vol"), ("tb_sf_one-lh.w", "w"),
         ("tb_sf_vol1-vl.w", "w_vol"), ("tb_sf_a-lh.label", "label"), ("lh.tb_sf_c.label", "label_c"))


def main():
    anatomy_seeds.write_files(fixtures, [(name, short, False) for name, short in FILES], "seed_srcf_")
    for name, short in FILES:
        with open(os.path.join(fixtures, name), "rb") as f:
            image = f.read()
        anatomy_seeds.write(short + "_cut", image[: len(image) * 3 // 4], "seed_srcf_")


if __name__ == "__main__":
    main()
