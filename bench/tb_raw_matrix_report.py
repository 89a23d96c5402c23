#!/usr/bin/env python3
"""The table of a run of bench/run-tb-raw-matrix.sh, with the ratios and the
speed and memory goals of the toolbox, cell by cell.

    python3 bench/tb_raw_matrix_report.py RUNDIR DATADIR
"""
import glob
import math
import os
import sys

run, data = sys.argv[1], sys.argv[2]
MiB = 2**20


def lines(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [l.split() for l in f if l.strip()]


ours, order = {}, []
for shape, job, t, fl, peak, res, check, count in lines(os.path.join(run, "ours.txt")):
    ours[shape, job] = dict(t=float(t), floor=float(fl), peak=float(peak), res=float(res),
                            check=check, count=int(count))
    order.append((shape, job))
mne = {}
for side in ("mne_before.txt", "mne_after.txt"):
    for shape, job, t, count in lines(os.path.join(run, side)):
        mne.setdefault((shape, job), []).append(float(t) / (int(count) if job == "windows2s" else 1))
peer, peer_note = {}, {}
for path in glob.glob(os.path.join(run, "peer_*.txt")):
    shape = os.path.basename(path)[5:-4]
    for l in lines(path):
        if l[0] == "begin":
            continue
        if l[0] == "timeout":
            peer_note[shape, l[1]] = "over 60 s"
        elif l[0] == "error":
            peer_note[shape, l[1]] = "error"
        elif l[0] == "note":
            peer_note[shape, "*"] = "first part only"
        else:
            peer[shape, l[0]] = float(l[1]) / (int(l[2]) if l[0] == "windows2s" else 1)


def size_of(shape):
    return sum(os.path.getsize(p) for p in glob.glob(os.path.join(data, shape + "*.fif")))


def fmt(t):
    if t is None or math.isnan(t):
        return "-"
    if t < 1e-3:
        return "%.0f us" % (t * 1e6)
    if t < 1:
        return "%.1f ms" % (t * 1e3)
    return "%.2f s" % t


def ratio(a, b):
    return "-" if a is None or b is None or math.isnan(a) or math.isnan(b) or b == 0 else "%.2f" % (a / b)


print("times: the best of 2-7 runs after a warm-up (1 run after a warm-up over 1.5 s); epochs50 is 50 reads")
print("in all, windows2s is per window; ratios are ours over the other; the machine is shared: indicative;")
print("MNE: the better of a run before and one after ours; floor: fread of the bytes + zeros of the result;")
print("peer: fiff_setup_read_raw / fiff_read_raw_segment / fiff_read_epochs in the same Octave;")
print("mem: growth of peak RSS in the read, against the limit result + 10% + 64 MiB")
with open(os.path.join(run, "load.txt")) as f:
    print(f.read().strip())
reused = lines(os.path.join(run, "peer-reused.txt"))
if reused:
    print("peer: figures of an earlier run on this machine reused for %d shapes (PEER_RERUN=1 times it again)"
          % len(reused))
head = ("shape", "job", "ours", "MNE", "x MNE", "peer", "x peer", "floor", "x floor", "mem MiB", "limit", "values", "goal")
rows = [head]
misses, total = [], 0
for shape, job in order:
    o = ours[shape, job]
    per = o["count"] if job == "windows2s" else 1
    t = o["t"] / per
    m = min(mne.get((shape, job), [math.nan]))
    p = peer.get((shape, job))
    fl = o["floor"] / per
    note = peer_note.get((shape, job)) or peer_note.get((shape, "*"))
    if p is None and note is None:
        note = "not run"
    limit = o["res"] * 1.1 + 64 * MiB if not math.isnan(o["res"]) else math.nan
    fails = []
    big = size_of(shape) > 10e6
    if job == "open":
        if not t <= (0.5 if big else 1.0) * m:
            fails.append("open %.2fx MNE" % (t / m))
    elif not t <= m:
        if not (fl > m and t <= 1.1 * fl):
            fails.append("%.2fx MNE" % (t / m) + (", %.2fx floor" % (t / fl) if fl > m else ""))
    if p is not None and not t < p:
        fails.append("slower than peer")
    if shape.startswith("f32_128ch_512Hz") and job == "windows2s" and t > 150e-6:
        fails.append("over 150 us")
    if shape.startswith("f32_32ch_5kHz_1smp"):
        if job == "whole" and t > 0.1:
            fails.append("over 0.1 s")
        if job == "seg10s" and t > 0.02:
            fails.append("over 20 ms")
    if not math.isnan(limit) and o["peak"] > limit:
        fails.append("memory")
    if o["check"] == "DIFFERS":
        fails.append("VALUES DIFFER")
    total += 1
    if fails:
        misses.append((shape, job, fails))
    rows.append((shape, job, fmt(t), fmt(m), ratio(t, m), fmt(p) if p is not None else note,
                 ratio(t, p), fmt(fl), ratio(t, fl), "%.0f" % (o["peak"] / MiB),
                 "-" if math.isnan(limit) else "%.0f" % (limit / MiB), o["check"],
                 "ok" if not fails else "MISS: " + "; ".join(fails)))
widths = [max(len(str(r[i])) for r in rows) for i in range(len(head))]
for r in rows:
    print("  ".join(str(v).ljust(w) if i < 2 or i >= 11 else str(v).rjust(w) for i, (v, w) in enumerate(zip(r, widths))))
print("\n%d of %d cells meet their goals; %d miss" % (total - len(misses), total, len(misses)))
bad = [(s, j) for s, j, f in misses if "VALUES DIFFER" in f]
print("values: %s" % ("all equal to MNE's" if not bad else "DIFFER in " + ", ".join("%s %s" % x for x in bad)))
