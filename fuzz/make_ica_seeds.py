#!/usr/bin/env python3
"""Writes the ICA seeds of fuzz_engine (fuzz/corpus/fuzz_engine/seed_ica_*).

fuzz_engine runs every whole-file reader of the engine on every image it
opens, the ICA reader among them. These seeds give it two ICA files that
MNE-Python writes (tests/fixtures/make_ica_fixtures.py): the infomax
solution on 7 EEG channels with its measurement info and active projector
(parameter texts with JSON objects and booleans), and the PCA-reduced
fastica solution without a measurement block (labels, rejection limits,
excluded components).

Input layout as in fuzz/fuzz_common.h: [image][control][L], here with no
control bytes (L = 0).

    python3 fuzz/make_ica_seeds.py
"""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out_dir = os.path.join(here, "corpus", "fuzz_engine")

with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([sys.executable, os.path.join(here, "..", "tests", "fixtures", "make_ica_fixtures.py"), tmp],
                   check=True)
    for name, short in (("tb_ica_proj-ica.fif", "proj"), ("tb_ica_noinfo-ica.fif", "noinfo")):
        with open(os.path.join(tmp, name), "rb") as f:
            image = f.read()
        with open(os.path.join(out_dir, "seed_ica_" + short), "wb") as f:
            f.write(image + b"\x00")
