#!/usr/bin/env bash
# The module's dynamic symbol table must define exactly one symbol,
# mexFunction, under the version node MEX.
set -eu
mod=$1
defined=$(readelf --dyn-syms -W "$mod" | awk '$7 != "UND" && $7 != "ABS" && ($5 == "GLOBAL" || $5 == "WEAK") {print $8}')
echo "defined dynamic symbols of $(basename "$mod"): $defined"
if [ "$defined" != "mexFunction@@MEX" ]; then
  echo "FAIL: expected exactly mexFunction@@MEX" >&2
  exit 1
fi
echo ok
