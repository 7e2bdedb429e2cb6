#!/usr/bin/env bash
# bench.sh [build-dir]: runs every benchmark executable in turn and prints its figures.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
