#!/usr/bin/env bash
# clang-check.sh [build folder]
#
# Checks that every source of src/ and fuzz/ still compiles under clang-14,
# which refuses some code that GCC lets through (the fuzz targets are built
# with clang), without a second build: each translation unit of the normal
# build (a unity batch, or a source compiled on its own) is only parsed
# (-fsyntax-only), with the include paths, definitions and options of the
# build's compile_commands.json (made by `make build`), on every processor
# the process may use. The common headers are parsed once into a clang
# precompiled header, as the build precompiles them. Prints clang's errors
# and fails when a unit has one; warnings are left to the GCC build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "clang-check: $build/compile_commands.json is missing; run make build first" >&2
    exit 2
fi
command -v clang++-14 >/dev/null || { echo "clang-check: clang++-14 is missing (scripts/install-deps.sh)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

exec python3 - "$root" "$build/compile_commands.json" "$scratch" <<'EOF'
import json, os, re, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

root, database, scratch = sys.argv[1:4]
checked = (os.path.join(root, "src") + "/", os.path.join(root, "fuzz") + "/")

def options_of(entry):
    """The entry's options for clang: no compiler, output, input or GCC precompiled header."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    options, skip = [], False
    for i, arg in enumerate(args[1:], 1):
        if skip:
            skip = False
        elif arg == "-o" or (arg == "-include" and args[i + 1].endswith("cmake_pch.hxx")):
            skip = True
        elif arg not in ("-c", "-Winvalid-pch", entry["file"]):
            options.append(arg)
    return options

# The translation units of the build that hold sources of src/ and fuzz/: a
# unity batch is checked whole, as the build compiles it, which parses its
# headers once for all its sources; the largest go first. The build's own
# precompiled-header entries are left out.
jobs = {}
for entry in json.load(open(database)):
    unit = entry["file"]
    if unit.endswith("cmake_pch.hxx.cxx"):
        continue
    sources = re.findall(r'^#include "([^"]+)"', open(unit).read(), re.M) if "/Unity/unity_" in unit else [unit]
    if sources and all(s.startswith(checked) for s in sources):
        jobs[(unit, tuple(options_of(entry)))] = len(sources)
order = sorted(jobs, key=lambda job: -jobs[job])

# One clang precompiled header per set of options: src/Precompiled.h, as the
# build precompiles it, and the standard and POCO headers that most of the
# time of a parse goes to, with their templates instantiated once. A unit
# thus parses more than the build gives it before its own includes, which
# could hide only a missing include, and the GCC build has found those.
common_headers = ["<filesystem>", "<future>", "<unordered_map>", "<unordered_set>", "<Poco/Dynamic/Var.h>",
                  "<Poco/JSON/Array.h>", "<Poco/JSON/Object.h>"]
with open(os.path.join(scratch, "Common.h"), "w") as common:
    common.write('#include "%s"\n' % os.path.join(root, "src/Precompiled.h"))
    common.writelines("#include %s\n" % header for header in common_headers)

def precompile(item):
    number, options = item
    path = os.path.join(scratch, "Common%d.pch" % number)
    result = subprocess.run(["clang++-14", *options, "-w", "-fpch-instantiate-templates", "-x", "c++-header",
                             os.path.join(scratch, "Common.h"), "-o", path], capture_output=True, text=True)
    return options, path, result

headers = {}
with ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
    for options, path, result in pool.map(precompile, enumerate(sorted({o for u, o in jobs}))):
        if result.returncode != 0:
            sys.stderr.write(result.stderr)
            sys.exit("clang-check: the common headers do not compile under clang")
        headers[options] = path

def check(job):
    unit, options = job
    command = ["clang++-14", *options, "-include-pch", headers[options], "-fsyntax-only", "-w", unit]
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stderr

failed = 0
with ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
    for status, errors in pool.map(check, order):
        if status != 0:
            failed += 1
            sys.stderr.write(errors)
sources = sum(jobs.values())
if failed:
    print("clang-check: %d of %d translation units do not compile under clang-14" % (failed, len(jobs)))
    sys.exit(1)
print("clang-check: %d sources in %d translation units compile under clang-14" % (sources, len(jobs)))
EOF
