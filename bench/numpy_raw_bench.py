#!/usr/bin/env python3
"""Raw-buffer decoding with numpy, the comparison for zor_core(11, B, List).

    numpy_raw_bench.py write FILE MIB   writes a FIFF-like file of 1-second raw
                                        buffers (306 channels x 1000 int16
                                        samples), about MIB mebibytes
    numpy_raw_bench.py time FILE        joins all buffers into one native int16
                                        row with frombuffer('>i2') and prints
                                        the best of 5 runs in seconds
"""
import struct
import sys
import time

import numpy as np

CHANNELS, SAMPLES = 306, 1000


def write(path, mib):
    size = CHANNELS * SAMPLES * 2
    rng = np.random.default_rng(5)
    with open(path, "wb") as f:
        f.write(struct.pack(">iiii", 100, 31, 20, 0) + bytes(20))
        for _ in range(int(mib * 2**20) // (16 + size)):
            f.write(struct.pack(">iiii", 300, 2, size, 0))
            f.write(rng.integers(-32768, 32768, CHANNELS * SAMPLES, dtype=np.int16).astype(">i2").tobytes())


def buffers(data):
    at, found = 0, []
    while at + 16 <= len(data):
        kind, typ, size, nxt = struct.unpack_from(">iiii", data, at)
        if kind == 300:
            found.append((at + 16, size // 2))
        at += 16 + size
    return found


def decode(data, found):
    out = np.empty(sum(k for _, k in found), dtype=np.int16)
    r = 0
    for off, k in found:
        out[r:r + k] = np.frombuffer(data, dtype=">i2", count=k, offset=off)
        r += k
    return out


def timing(path):
    with open(path, "rb") as f:
        data = f.read()
    found = buffers(data)
    best = float("inf")
    for _ in range(5):
        t = time.perf_counter()
        out = decode(data, found)
        best = min(best, time.perf_counter() - t)
    print(f"{best:.6f} {out.nbytes} {int(out[:8].astype(np.int64).sum())}")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], float(sys.argv[3]))
    else:
        timing(sys.argv[2])
