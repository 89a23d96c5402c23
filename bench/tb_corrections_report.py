#!/usr/bin/env python3
"""The corrections benchmark's table from its two result files: per
recording and job, the toolbox's time, MNE's, their ratio (the goal: at
most 1.0), the toolbox's plain read of the same range, the peak memory of
both beside the result's size, whether the toolbox stays within the result
+ 10 % + 64 MB, and the check of its values against MNE's.

    python3 bench/tb_corrections_report.py OURS MNE
"""
import sys


def rows(path):
    out = {}
    with open(path) as f:
        for line in f:
            w = line.split()
            if w:
                out[(w[0], w[1])] = w[2:]
    return out


def main():
    ours, mne = rows(sys.argv[1]), rows(sys.argv[2])
    mb = 1e6
    print(f"{'recording':<22} {'job':<13} {'ours s':>8} {'MNE s':>8} {'ratio':>6} {'plain s':>8} "
          f"{'ours MB':>8} {'MNE MB':>8} {'result MB':>9} {'budget':>6} check")
    for (name, job), v in ours.items():
        if job.startswith("plain_"):
            continue
        t, peak, res, check = float(v[0]), float(v[1]), float(v[2]), v[3]
        m = mne.get((name, job))
        plain = ours.get((name, "plain_" + job.split("_", 1)[1]))
        mt = float(m[0]) if m else float("nan")
        mp = float(m[1]) / mb if m else float("nan")
        within = "ok" if peak <= 1.1 * res + 64 * 2**20 else "OVER"
        print(f"{name:<22} {job:<13} {t:8.3f} {mt:8.3f} {t / mt:6.2f} "
              f"{float(plain[0]) if plain else float('nan'):8.3f} {peak / mb:8.1f} {mp:8.1f} "
              f"{res / mb:9.1f} {within:>6} {check}")


main()
