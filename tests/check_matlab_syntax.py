#!/usr/bin/env python3
"""Checks that MATLAB-language files use only syntax MATLAB accepts.

Octave takes a superset of MATLAB's language; code that only Octave reads
breaks MATLAB users. Comments and single-quoted strings are set aside first
(a quote after a name, a closing bracket, a dot or another quote is a
transpose), then each line is searched for Octave-only forms: # comments,
!= and ! for not, the end words (endfunction, endif, ...), ++ and the
op-assign operators, double-quoted strings, printf/puts, unwind_protect,
and functions MATLAB lacks. A region that starts with a line holding
exist('OCTAVE_VERSION', 'builtin') and ends at the matching end is an
Octave-only branch and is skipped.

    python3 tests/check_matlab_syntax.py FILE...   (exit 1 on any finding)
"""
import re
import sys

FORBIDDEN = [
    (re.compile(r"#"), "# comment"),
    (re.compile(r"!="), "!= (use ~=)"),
    (re.compile(r"!(?!=)"), "! for not (use ~)"),
    (re.compile(r"\bend(function|if|for|while|switch|_try_catch|_unwind_protect|parfor)\b"),
     "Octave end word (use end)"),
    (re.compile(r"\+\+|--(?=\s*[;,)\]]|\s*$)|\+=|-=|\*=|/=|\^="), "increment or op-assign operator"),
    (re.compile(r'"'), "double-quoted string"),
    (re.compile(r"\b(printf|puts|fputs|fdisp)\s*\("), "Octave-only output function (use fprintf)"),
    (re.compile(r"\bunwind_protect\b"), "unwind_protect (use onCleanup)"),
    (re.compile(r"\b(rows|columns|numfields|ifelse|merge|postpad|prepad|index|rindex|"
                r"strvcat|make_absolute_filename|program_name|argv|print_usage|inputname)\s*\("),
     "function MATLAB lacks"),
]
NAME_END = re.compile(r"[A-Za-z0-9_)\]}.']")


def code_of(line):
    """The line with comments removed and string contents blanked."""
    out = []
    i, n = 0, len(line)
    while i < n:
        c = line[i]
        if c == "%":
            break
        if c == "'":
            prev = out[-1] if out else ""
            if prev and NAME_END.match(prev):
                out.append(c)           # transpose
                i += 1
                continue
            j = i + 1
            while j < n:
                if line[j] == "'":
                    if j + 1 < n and line[j + 1] == "'":
                        j += 2
                        continue
                    break
                j += 1
            out.append("''")
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


OPENERS = re.compile(r"\b(if|for|while|switch|try|parfor|function)\b")
ENDS = re.compile(r"\bend\b")


def check(path):
    findings = []
    guard_depth = None
    depth = 0
    in_block_comment = False
    with open(path, encoding="latin-1") as f:
        for no, raw in enumerate(f, 1):
            stripped = raw.strip()
            if stripped == "%{":
                in_block_comment = True
                continue
            if in_block_comment:
                if stripped == "%}":
                    in_block_comment = False
                continue
            code = code_of(raw.rstrip("\n"))
            guarded = "exist('OCTAVE_VERSION', 'builtin')" in raw
            opens = len(OPENERS.findall(code))
            # "end" used as an index (x(end)) does not close a block.
            closes = len(ENDS.findall(re.sub(r"\([^()]*\)", "()", code)))
            if guard_depth is None and guarded:
                guard_depth = depth
            if guard_depth is None:
                for pattern, what in FORBIDDEN:
                    if pattern.search(code):
                        findings.append(f"{path}:{no}: {what}: {stripped}")
            depth += opens - closes
            if guard_depth is not None and depth <= guard_depth:
                guard_depth = None
    return findings


def main(paths):
    findings = [f for p in paths for f in check(p)]
    for f in findings:
        print(f)
    if findings:
        print(f"{len(findings)} line(s) MATLAB may not accept", file=sys.stderr)
        return 1
    print(f"{len(paths)} files use MATLAB syntax only")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
