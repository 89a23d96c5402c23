#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpus (fuzz/corpus/<target>/seed_*).

Each seed follows the input layout of fuzz/fuzz_common.h:
[image bytes][control bytes][L], L being the length of the control block.
Doubles are written as the byte 255 followed by their 8 bytes, most
significant first (the "any bit pattern" choice of the generators), so the
seeds do not depend on the order of the targets' tables.

The FIFF seeds wrap the MNE-written fixtures of tests/fixtures with control
tails that select each FIFF command on real tags, plus a few small images.

    python3 fuzz/make_seeds.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "tests", "fixtures")


def D(x):
    """A double in the generators' any-bits form (command numbers too)."""
    return bytes([255]) + struct.pack(">d", x)


def cmd(x):
    """A command number: the raw-double choice of zf::command."""
    return bytes([250]) + struct.pack(">d", x)


def seed(image, control):
    assert len(control) <= 255
    return bytes(image) + bytes(control) + bytes([len(control)])


def tag(kind, typ, payload, size=None, nxt=0):
    size = len(payload) if size is None else size
    return struct.pack(">iiii", kind, typ, size, nxt) + bytes(payload)


def walk(img):
    tags, p = [], 0
    while p + 16 <= len(img):
        kind, typ, size, _ = struct.unpack(">iiii", img[p:p + 16])
        tags.append((p, kind, size))
        if 16 + size <= 0:
            break
        p += 16 + size
    return tags


def write(target, name, data):
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "seed_" + name), "wb") as f:
        f.write(data)


def fiff_control(command, nlhs, rest):
    # flags 0 (uint8 image, no repetition), command, outputs, class byte,
    # row layout, then the command's own choices.
    return bytes([0]) + cmd(command) + bytes([nlhs, 0, 0]) + bytes(rest)


def positions(indices, shape=3):
    # A position list of real tags: count, then "tag position #i" per entry.
    out = bytes([len(indices)])
    for i in indices:
        out += bytes([0, i])
    return out + bytes([shape])


def fiff_seeds():
    kinds = {"ch_info": 203, "buffer": 300}
    for name in ("raw_short.fif", "raw_int.fif", "raw_single.fif"):
        img = open(os.path.join(fixtures, name), "rb").read()
        base = name[:-4]
        tags = walk(img)
        idx = {k: [i for i, t in enumerate(tags) if t[1] == v][:8] for k, v in kinds.items()}
        # idx entries are tag indices modulo 256 (the generator reads one byte).
        ch = [i % 256 for i in idx["ch_info"]]
        buf = [i % 256 for i in idx["buffer"]]
        write("fuzz_fiff", base + "_check", seed(img, fiff_control(1, 1, [])))
        write("fuzz_fiff", base + "_list", seed(img, fiff_control(7, 4, [0])))
        write("fuzz_fiff", base + "_chinfo", seed(img, fiff_control(8, 8, positions(ch))))
        raw = {"raw_short": 11, "raw_int": 12, "raw_single": 13}[base]
        write("fuzz_fiff", base + "_raw", seed(img, fiff_control(raw, 1, positions(buf[:3]))))
        if base == "raw_short":
            write("fuzz_fiff", base + "_record",
                  seed(img, fiff_control(6, 8, [0, ch[0] if ch else 0])))
            for c in (14, 16, 17, 18, 19, 22):
                write("fuzz_fiff", "%s_payload%d" % (base, c),
                      seed(img, fiff_control(c, 1, positions(buf[:2]))))
            factors = bytes([2]) + D(1e-13) + D(2.0) + bytes([0])
            write("fuzz_fiff", base + "_average",
                  seed(img, fiff_control(10, 1, positions(buf[:2]) + factors)))

    # Small images: a stored int32 matrix (command 20), a coordinate
    # transform record (21), digitized points (15), a channel-scale table (9).
    fid = tag(100, 31, bytes(20))
    mat = struct.pack(">6i", 1, 2, 3, 4, 5, 6) + struct.pack(">iii", 2, 3, 2)
    img = fid + tag(3501, 0x40000003, mat)
    write("fuzz_fiff", "matrix", seed(img, fiff_control(20, 1, positions([1]))))
    trans = struct.pack(">ii", 4, 5) + struct.pack(">12f", *range(12)) + struct.pack(">12f", *range(12))
    img = fid + tag(222, 35, trans)
    write("fuzz_fiff", "transform", seed(img, fiff_control(21, 2, positions([1]))))
    dig = struct.pack(">ii", 1, 2) + struct.pack(">3f", 0.1, 0.2, 0.3)
    img = fid + tag(213, 33, dig) + tag(213, 33, dig)
    write("fuzz_fiff", "digitized", seed(img, fiff_control(15, 1, positions([1, 2]))))
    kc = bytes([4, 0]) + bytes([0, 0]) + bytes([1, 8]) + bytes([0, 4]) + bytes([1, 3])
    write("fuzz_fiff", "kindcoil", seed(b"", fiff_control(9, 1, kc)))
    # Lying headers: a negative size, a size that runs off the image, a tag
    # that is too short for its record.
    img = fid + tag(300, 2, bytes(8), size=-16) + tag(300, 2, bytes(4))
    write("fuzz_fiff", "negative_size", seed(img, fiff_control(7, 4, [0])))
    img = fid + tag(300, 2, bytes(6), size=0x7FFFFFF0)
    write("fuzz_fiff", "huge_size", seed(img, fiff_control(11, 1, positions([1]))))
    img = fid + tag(203, 30, bytes(40))
    write("fuzz_fiff", "short_record", seed(img, fiff_control(8, 8, positions([1]))))
    write("fuzz_fiff", "probe_bytes", seed(bytes([0, 0, 0, 1, 63, 128, 0, 0]),
                                           fiff_control(0.05, 1, [0])))
    # More than 10000 empty tags: the repetition flag (0x3f) of the target.
    write("fuzz_fiff", "many_tags",
          bytes(tag(1, 0, b"") * 4) + bytes([0x3f]) + cmd(7) + bytes([4, 0, 0, 0]) + bytes([14]))


def volume_seeds():
    def control(*parts):
        return b"".join(parts)

    # Command 23: a 2 x 2 x 3 uint8 pair, coefficients 0.5 and 0.5, colour 1.
    c23 = control(cmd(23), bytes([1]), bytes([2, 2, 0]),      # d0, d1, third dim 3
                  bytes([0, 7]) + bytes(range(10, 22)),       # cdata1: class kept, pattern, bytes
                  bytes([0]), bytes([0, 9]) + bytes([0, 5] * 6),  # cdata2
                  D(0.5), D(0.5), D(1.0))
    write("fuzz_volume", "union", c23)
    # Command 25: 2 x 2 x 3 points, K = 2, x = 0.25.
    c25 = control(cmd(25), bytes([1]), bytes([2, 2, 0, 2]),
                  bytes([0, 0]) + D(1.0) * 13,                # points: mode 0, base, one per element
                  bytes([0, 0]), bytes([3, 4, 2, 1]),         # P = d0*d1, indices
                  D(0.25), bytes([0]), bytes([0, 0]) + D(4.0) * 6)
    write("fuzz_volume", "voltopo", c25)
    c24 = control(cmd(24), bytes([1, 2, 2, 0, 1, 2, 1, 0, 1, 5, 1, 0, 1]))
    write("fuzz_volume", "mesh", c24)
    # Command 26: a 4 x 4 x 6 volume, unit voxels, rows and columns 1 to 3,
    # L = 2, threshold 100, angles 0, then the same with a tiny voxel size
    # (huge depth range) and with NaN angles.
    for name, vox, ang, depth in (("render", 1.0, 0.0, 2.0), ("render_tiny_voxel", 1e-300, 0.0, 2.0),
                                  ("render_nan", 1.0, float("nan"), float("inf"))):
        volume = b"".join(struct.pack("<h", 100 if k == 2 else 0)
                          for k in range(6) for j in range(4) for i in range(4))
        # coordinates: count 3, row, start 1 (byte 2 % 8 - 1), step 1, three
        # regular entries, a vector.
        coords = bytes([3, 0, 1, 2, 1, 2, 0, 0, 0, 0])
        c26 = control(cmd(26), bytes([2]), bytes([4, 4, 6]), bytes([0, 0]) + volume,
                      bytes([0]) + D(1.0) + D(1.0) + D(vox), coords, coords,
                      D(depth), D(100.0), bytes([0]) + D(ang) + D(ang) + D(ang), D(0.0))
        write("fuzz_volume", name, c26)
    write("fuzz_volume", "swap", control(cmd(3), bytes([1, 100, 3, 1, 4, 1, 1, 2, 3, 4]), D(1.0)))
    write("fuzz_volume", "probe", control(cmd(0.0), bytes([1, 0]) + D(3.5)))


def args_seeds():
    # nrhs, nlhs, then per argument a mode byte.
    write("fuzz_args", "no_arguments", bytes([0, 0]))
    write("fuzz_args", "banner_eight_outputs", bytes([0, 8]))
    write("fuzz_args", "command_only", bytes([1, 1, 0]) + cmd(7))
    write("fuzz_args", "char_command", bytes([2, 1, 45, 0, 45, 2]))
    write("fuzz_args", "many_arguments", bytes([10, 8, 0]) + cmd(26) + bytes([100] * 40))


def regression(target, name, data, fixed=True):
    """The reproducer of a finding. Once fixed it is a regression case of the
    corpus (fuzz/corpus/<target>/regression_<name>, replayed by the test
    command); while the fix is still open in another engineer's file it waits
    in fuzz/regression/<target>/<name>, which the test command does not run."""
    if fixed:
        path = os.path.join(here, "corpus", target, "regression_" + name)
    else:
        path = os.path.join(here, "regression", target, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def regression_seeds():
    # Command 20 on a stored matrix whose m and q are both 2^31 - 1: the
    # element count times 4 overflows a signed 64-bit product.
    fid = tag(100, 31, bytes(20))
    mat = struct.pack(">iii", 0x7FFFFFFF, 0x7FFFFFFF, 0)
    img = fid + tag(3501, 3, mat)
    regression("fuzz_fiff", "matrix_dims_product", seed(img, fiff_control(20, 1, positions([1]))))
    # Command 23 with a cdata1 of dimensions 2 x 2 x 3 x 0 (no elements) and a
    # coloured 2 x 2 x 3 cdata2: the first three dimensions pass the layout
    # check, and the 12 bytes of cdata1 are read from an empty array.
    c23 = (cmd(23) + bytes([1, 2, 2, 0]) + bytes([220, 4, 2, 2, 3, 0, 0]) +
           bytes([0, 0, 0]) + bytes(range(1, 13)) + D(0.5) + D(0.5) + D(1.0))
    regression("fuzz_volume", "union_empty_4d", c23)
    # Command 25 with points of dimensions 2 x 2 x 3 x 0: 12 doubles are read
    # from an empty array.
    c25 = (cmd(25) + bytes([1, 2, 2, 0, 1]) + bytes([220, 4, 2, 2, 3, 0]) + bytes([0, 0, 0]) +
           bytes([0, 0]) + bytes([3, 3, 3, 3]) + D(0.5) + bytes([0]) +
           bytes([0, 0, 0, 0]) + D(1.0) * 3)
    regression("fuzz_volume", "voltopo_empty_4d", c25)
    # Command 26 on a 3 x 3 x 4 volume of -1 (its last voxel 100, far from
    # every ray but in the same brick of the renderer) with voxel sizes (2, 2, 1e9),
    # angles 0, threshold 0 and L = 2: the depth range runs from 1e9 to
    # 2^31 - 1, every step of it lies inside the volume and no sample reaches
    # the threshold, so each ray inside the view range takes over 10^9 steps
    # (minutes).
    volume = struct.pack("<36h", *([-1] * 35 + [100]))
    coords = bytes([3, 0, 1, 2, 1, 2, 0, 0, 0, 0])   # 3 entries: 1, 2, 3
    cols = bytes([4, 0, 1, 2, 1, 1, 0, 0, 0, 0, 0])  # 4 entries: 1, 1.5, 2, 2.5
    c26 = (cmd(26) + bytes([2]) + bytes([3, 3, 4]) + bytes([0, 0]) + volume +
           bytes([0]) + D(2.0) + D(2.0) + D(1e9) + coords + cols +
           D(2.0) + D(0.0) + bytes([0]) + D(0.0) + D(0.0) + D(0.0) + D(0.0))
    regression("fuzz_volume", "render_billion_steps", c26)
    # fuzz/corpus/fuzz_volume/regression_render_billion_steps_mixed_cells is
    # the same call as render_billion_steps with the volume's voxels mutated by
    # the fuzzer so that the cells along the rays hold voxels on both sides of
    # the threshold while no sample reaches it (fixed by 06b8123).
    # fuzz/corpus/fuzz_volume/regression_render_long_depth_range is kept as the
    # fuzzer wrote it (minimized): command 26 on a 3 x 3 x 3 volume with voxel
    # sizes (26, -1, 2^31), angles (-115, 20, -115), threshold -115, L = 20,
    # 5 rows and 6 columns, which runs for seconds instead of microseconds.


def engine_seeds():
    """fuzz_engine: the committed raw fixtures as files in memory, with
    control tails that read them as each buffer type (the toolbox's own
    table), with picks and skips, and a few hand-made images: a buffer cut by
    the end, tiny buffers, a negative size."""
    def control(keep, nchan, type_index, skips, changes, picks, start, length, threads):
        c = bytes([keep, nchan - 1, type_index])
        # one skip byte per buffer, then the table changes and picks
        c += bytes(skips) + bytes([changes]) + bytes([len(picks)])
        for p in picks:
            c += bytes([p, 1])
        c += bytes([1]) + struct.pack(">I", start) + struct.pack(">I", length + 2)
        return c + bytes([1, threads])
    for name in ("raw_short.fif", "raw_int.fif", "raw_single.fif"):
        img = open(os.path.join(fixtures, name), "rb").read()
        base = "fixture_" + name.replace(".fif", "")
        nbuf = sum(1 for _, k, _ in walk(img) if k == 300)
        for t in range(5):
            write("fuzz_engine", "%s_type%d" % (base, t),
                  seed(img, control(t % 4, 6, t, [1] * nbuf, 0, [], 5, 120, 1 + t % 4)))
        write("fuzz_engine", base + "_picks_skips",
              seed(img, control(0, 6, 0, ([0, 1, 1] * nbuf)[:nbuf], 0, [4, 1, 4], 0, 400, 2)))
    # Hand-made: small buffers, the last one cut short.
    bufs = b"".join(tag(300, 4, struct.pack(">4f", 1, 2, -0.0, 3.5)) for _ in range(50))
    img = tag(100, 31, bytes(20)) + bufs
    write("fuzz_engine", "tiny_buffers", seed(img, control(0, 2, 3, [1] * 50, 0, [], 3, 90, 3)))
    write("fuzz_engine", "cut_buffer", seed(img[:-7], control(0, 1, 3, [1] * 50, 0, [], 150, 60, 1)))
    img = tag(100, 31, bytes(20)) + tag(300, 4, bytes(8), size=-20)
    write("fuzz_engine", "negative_size", seed(img, control(0, 1, 3, [], 0, [], 0, 1, 1)))
    # The writers' encoder: the image as doubles at and past the int16
    # limits, read as 2 channels in buffers of 3 samples, as int16 (NaN
    # refused) and as float. Its control bytes are the last quarter of the
    # tail: type, channels - 1, buffer length - 1, a divisor a channel (1,
    # 0.5), threads.
    img = struct.pack("<8d", 1.5, -2.5, 32767.9, -32768.9, 3e4, 1e300, float("nan"), -0.0)
    for t, name in ((0, "encode_int16"), (3, "encode_float")):
        enc = bytes([t, 1, 2, 1, 3, 1])
        write("fuzz_engine", name, seed(img, bytes(3 * len(enc)) + enc))


if __name__ == "__main__":
    regression_seeds()
    fiff_seeds()
    volume_seeds()
    args_seeds()
    engine_seeds()
