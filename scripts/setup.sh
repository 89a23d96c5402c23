#!/usr/bin/env bash
# Installs what building and testing zor_core needs on a Debian machine:
# with apt-get when run as root, otherwise it prints the exact install line
# and stops.
set -eu
packages=(cmake g++ make clang libclang-rt-14-dev libgtest-dev libbenchmark-dev
          octave liboctave-dev python3 python3-mne python3-numpy valgrind binutils
          zlib1g-dev                        # the engine decompresses gzipped files
          gnuplot-nox fonts-freefont-otf    # the demo's plots, drawn without a display
          ghostscript                       # which Octave's print needs for PNG
          eatmydata                         # the benchmarks' writers timed without syncs, as MNE writes
          strace                            # the writers' sync test watches the system calls
          libopenblas0-pthread)             # the BLAS of Octave's and numpy's matrix products
                                            # (source estimates), as Debian users have it
# Cross-build of the module and the unit suite for 64-bit ARM, run under
# emulation (scripts/test-aarch64.sh).
packages+=(g++-aarch64-linux-gnu qemu-user googletest)
# zlib for that target too (the engine links it), from Debian's arm64
# packages: the architecture is added to dpkg first.
packages+=(zlib1g-dev:arm64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "zor_core needs these Debian packages: ${missing[*]}"
  echo "install them with:"
  echo "  sudo dpkg --add-architecture arm64 && sudo apt-get update"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
