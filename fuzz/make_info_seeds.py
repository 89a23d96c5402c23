#!/usr/bin/env python3
"""Writes the measurement-info seeds of fuzz_engine (fuzz/corpus/fuzz_engine/seed_info_*).

fuzz_engine decodes the block tree and the measurement info of every image
it scans. These seeds give it real infos to change: the info fixtures that
tests/fixtures/make_info_fixtures.py writes into build/fixtures (run
scripts/test.sh, or that script, first), and one small hand-made image that
holds what those files rarely do: extended channel blocks with long names,
a compensation matrix stored uncalibrated, digitized points, sparse
decouplers in both orders and a projector stored turned round.

Input layout as in fuzz/fuzz_common.h: [image][control][L]. The control
bytes are zeros (every payload kept) or start with 2 (payloads of more than
16 bytes left in the file), so the decoder reads both kept and unkept tags.

    python3 fuzz/make_info_seeds.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "build", "fixtures")
out_dir = os.path.join(here, "corpus", "fuzz_engine")

# FIFF kinds, as in fiff/zor_fiff_kinds.h.
BLOCK_START, BLOCK_END, FILE_ID = 104, 105, 100
MEAS, MEAS_INFO, ISOTRAK, CH_INFO_BLOCK = 100, 101, 107, 113
PROJ, PROJ_ITEM, BAD_CHANNELS = 313, 314, 359
COMP_DATA, NAMED_MATRIX = 371, 357
HISTORY, RECORD, DECOUPLER = 900, 901, 501
NCHAN, SFREQ, CH_INFO, COMMENT, DIG_POINT, COORD_TRANS = 200, 201, 203, 206, 213, 222
CH_DACQ_NAME, CH_LOC, CH_CAL = 258, 255, 254
PROJ_KIND, PROJ_NVEC, PROJ_VECTORS, PROJ_NAMES = 3411, 3414, 3415, 3417
ROW_NAMES, COL_NAMES, NROW, NCOL, CH_NAME_LIST = 3502, 3503, 3504, 3505, 3507
COMP_KIND, COMP_MATRIX, DECOUPLER_MATRIX = 3580, 3581, 800
T_INT, T_FLOAT, T_STRING, T_CH_INFO, T_ID, T_DIG, T_TRANS = 3, 4, 10, 30, 31, 33, 35
T_DENSE_FLOAT = 0x40000000 | T_FLOAT
T_CCS_FLOAT = 0x40000000 | (16 << 16) | T_FLOAT
T_RCS_FLOAT = 0x40000000 | (32 << 16) | T_FLOAT


def tag(kind, typ, payload):
    return struct.pack(">iiii", kind, typ, len(payload), 0) + payload


def ints(*v):
    return struct.pack(">%di" % len(v), *v)


def floats(*v):
    return struct.pack(">%df" % len(v), *v)


def start(b):
    return tag(BLOCK_START, T_INT, ints(b))


def end(b):
    return tag(BLOCK_END, T_INT, ints(b))


def text(kind, s):
    return tag(kind, T_STRING, s.encode("latin-1"))


def channel(name, kind, scanno):
    r = ints(scanno, scanno, kind) + floats(1.0, 1e-13) + ints(5001)
    r += floats(*[0.01 * (k + scanno) for k in range(12)]) + ints(112, 0)
    return tag(CH_INFO, T_CH_INFO, r + name.encode("latin-1")[:15].ljust(16, b"\0"))


def sparse(typ, values, ind, ptr, nrow, ncol):
    body = floats(*values) + ints(*ind) + ints(*ptr)
    return body + ints(len(values), nrow, ncol, 2)


def hand_image():
    img = tag(FILE_ID, T_ID, ints(0x10003, 1, 2, 1500000000, 7))
    img += start(MEAS) + start(MEAS_INFO)
    img += tag(NCHAN, T_INT, ints(3)) + tag(SFREQ, T_FLOAT, floats(600.0))
    names = ["MEG 0111", "MEG 0112", "STI 014"]
    for k, (n, kind) in enumerate(zip(names, (1, 1, 3))):
        img += channel(n, kind, k + 1)
    # Extended channel blocks: a long name for the first, a location and a
    # calibration for the others.
    img += start(CH_INFO_BLOCK) + text(CH_DACQ_NAME, "MEG 0111 with a long name") + end(CH_INFO_BLOCK)
    img += start(CH_INFO_BLOCK) + tag(CH_LOC, T_FLOAT, floats(*range(12))) + end(CH_INFO_BLOCK)
    img += start(CH_INFO_BLOCK) + tag(CH_CAL, T_FLOAT, floats(0.5)) + end(CH_INFO_BLOCK)
    img += tag(COORD_TRANS, T_TRANS, ints(1, 4) + floats(*([1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.04] * 2)))
    img += tag(COORD_TRANS, T_TRANS, ints(1004, 4) + floats(*([0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0] * 2)))
    img += start(ISOTRAK) + tag(3506, T_INT, ints(4))
    for k in range(3):
        img += tag(DIG_POINT, T_DIG, ints(1, k + 1) + floats(0.01 * k, 0.02, -0.03))
    img += end(ISOTRAK)
    # A projector stored turned round: 2 channels x 1 vector.
    img += start(PROJ) + start(PROJ_ITEM) + text(COMMENT, "turned")
    img += tag(PROJ_KIND, T_INT, ints(1)) + tag(PROJ_NVEC, T_INT, ints(1))
    img += text(PROJ_NAMES, "MEG 0111:MEG 0112")
    img += tag(PROJ_VECTORS, T_DENSE_FLOAT, floats(0.6, 0.8) + ints(1, 2, 2))
    img += end(PROJ_ITEM) + end(PROJ)
    img += start(BAD_CHANNELS) + text(CH_NAME_LIST, "MEG 0111:STI 014") + end(BAD_CHANNELS)
    # An uncalibrated compensation matrix over two of the channels.
    img += start(COMP_DATA) + tag(COMP_KIND, T_INT, ints(0x47314252)) + start(NAMED_MATRIX)
    img += tag(NROW, T_INT, ints(1)) + tag(NCOL, T_INT, ints(2))
    img += text(ROW_NAMES, "STI 014") + text(COL_NAMES, "MEG 0111:MEG 0112")
    img += tag(COMP_MATRIX, T_DENSE_FLOAT, floats(0.25, -0.5) + ints(2, 1, 2))
    img += end(NAMED_MATRIX) + end(COMP_DATA)
    img += end(MEAS_INFO)
    # Processing records with decouplers stored by columns and by rows.
    img += start(HISTORY)
    for typ, ptr in ((T_CCS_FLOAT, (0, 1, 2, 3)), (T_RCS_FLOAT, (0, 2, 3))):
        nrow, ncol = (3, 3) if typ == T_CCS_FLOAT else (2, 3)
        ind = (0, 2, 1) if typ == T_CCS_FLOAT else (0, 2, 1)
        img += start(RECORD) + start(DECOUPLER)
        img += tag(DECOUPLER_MATRIX, typ, sparse(typ, (1.0, -2.0, 3.5), ind, ptr, nrow, ncol))
        img += text(PROJ_NAMES, "MEG 0111:MEG 0112\0\0")
        img += end(DECOUPLER) + end(RECORD)
    img += end(HISTORY)
    img += end(MEAS)
    return img


def write(name, image, control):
    with open(os.path.join(out_dir, "seed_" + name), "wb") as f:
        f.write(bytes(image) + bytes(control) + bytes([len(control)]))


def main():
    kept, unkept = [0] * 8, [2, 0, 0, 0, 0, 0, 1, 0]
    write("info_hand_image", hand_image(), kept)
    write("info_hand_image_unkept", hand_image(), unkept)
    for name, fixture, control in (("info_full_raw", "tb_info_full_raw.fif", kept),
                                   ("info_full_raw_unkept", "tb_info_full_raw.fif", unkept),
                                   ("info_hand_raw", "tb_info_hand_raw.fif", kept),
                                   ("info_badcomp_raw", "tb_info_badcomp_raw.fif", kept),
                                   ("info_full_ave", "tb_info_full-ave.fif", [3] + [0] * 7)):
        with open(os.path.join(fixtures, fixture), "rb") as f:
            write(name, f.read(), control)


if __name__ == "__main__":
    main()
