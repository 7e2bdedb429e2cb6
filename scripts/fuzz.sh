#!/usr/bin/env bash
# fuzz.sh <name|all> <seconds>: builds the fuzz target(s) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ (the src/
# libraries with the same sanitizers) and runs each for the given time. New
# corpus entries go to build-fuzz/corpus-scratch/<name>/, crash inputs to fuzz/crashes/.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <name|all> <seconds>" >&2
    exit 2
fi
target=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-4}
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DINVORA_FUZZ=ON \
    "-DCMAKE_C_FLAGS=$sanitizers -fsanitize=fuzzer-no-link" \
    "-DCMAKE_CXX_FLAGS=$sanitizers -fsanitize=fuzzer-no-link" \
    "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers" >/dev/null

if [ "$target" = all ]; then
    names=$(cd "$root/fuzz" && ls *.cpp | grep -v '^ReplayMain\.cpp$' | sed 's/\.cpp$//')
else
    [ -f "$root/fuzz/$target.cpp" ] || { echo "no fuzz target fuzz/$target.cpp" >&2; exit 2; }
    names=$target
fi

mkdir -p "$root/fuzz/crashes"
status=0
for name in $names; do
    cmake --build "$build" --target "fuzz_$name" -j "$jobs"
    scratch="$build/corpus-scratch/$name"
    mkdir -p "$scratch" "$root/fuzz/corpus/$name"
    echo "== fuzz_$name for $seconds s"
    # close_fd_mask=3: the server's log lines would swamp libFuzzer's own report.
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 \
        -artifact_prefix="$root/fuzz/crashes/$name-" "$scratch" "$root/fuzz/corpus/$name" || status=$?
done
exit $status
