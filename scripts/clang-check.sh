#!/usr/bin/env bash
# clang-check.sh [build folder]
#
# Checks every source of src/, tests/ and fuzz/ under clang-14 without a
# second build, for two kinds of fault that the GCC build lets through:
#
# - code that clang refuses (the fuzz targets are built with clang): each
#   translation unit of the normal build (a unity batch, or a source compiled
#   on its own) is parsed with the include paths, definitions and options of
#   the build's compile_commands.json (made by `make build`);
# - a missing include: in a unity batch a source also sees what the sources
#   before it included, so one that names a declaration of a header it does
#   not include, directly or through its headers, builds there and fails
#   when compiled on its own (configured with -DCMAKE_UNITY_BUILD=OFF). Each
#   reference in a source's own code is looked up, and one that lands in a
#   header of the project outside the source's includes, or in another source
#   of the batch, is reported. A class that the source's headers only declare
#   ("class TextFileObject;") may be named; its members, constructors and
#   definition are looked up like the rest.
#
# The parse goes through libclang (python3-clang-14), on every processor the
# process may use. The standard, SQLite, POCO and GoogleTest headers are
# parsed once into a clang precompiled header, as the build precompiles them:
# a missing include of one of those is not seen, nor is a header of the
# project that compiles only after another one. Prints clang's errors and the
# missing includes, and fails when there is one; warnings are left to the GCC
# build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "clang-check: $build/compile_commands.json is missing; run make build first" >&2
    exit 2
fi
command -v clang++-14 >/dev/null || { echo "clang-check: clang++-14 is missing (scripts/install-deps.sh)" >&2; exit 2; }
# Debian's python3, whose packages hold the libclang bindings.
python=/usr/bin/python3
"$python" -c "import clang.cindex" 2>/dev/null ||
    { echo "clang-check: python3-clang-14 is missing (scripts/install-deps.sh)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

exec "$python" - "$root" "$build/compile_commands.json" "$scratch" <<'EOF'
import json, os, re, shlex, subprocess, sys
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

import clang.cindex as cindex

cindex.Config.set_library_file("/usr/lib/llvm-14/lib/libclang-14.so.1")

root, database, scratch = sys.argv[1:4]
checked = tuple(os.path.join(root, folder) + "/" for folder in ("src", "tests", "fuzz"))
project = checked + (os.path.join(root, "bench") + "/",)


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


# The translation units of the build that hold sources of src/, tests/ and
# fuzz/: a unity batch is checked whole, as the build compiles it, which
# parses its headers once for all its sources; the largest go first. The
# build's own precompiled-header entries are left out.
jobs = {}
for entry in json.load(open(database)):
    unit = entry["file"]
    if unit.endswith("cmake_pch.hxx.cxx"):
        continue
    sources = re.findall(r'^#include "([^"]+)"', open(unit).read(), re.M) if "/Unity/unity_" in unit else [unit]
    if sources and all(s.startswith(checked) for s in sources):
        jobs[(unit, tuple(options_of(entry)))] = tuple(sources)
order = sorted(jobs, key=lambda job: -len(jobs[job]))

# One clang precompiled header per set of options: src/Precompiled.h, as the
# build precompiles it, and the standard, POCO and GoogleTest headers that
# most of the time of a parse goes to, with their templates instantiated
# once. None is the project's own, so a missing include of one of its headers
# stays visible.
common_headers = ["<filesystem>", "<future>", "<unordered_map>", "<unordered_set>", "<Poco/Dynamic/Var.h>",
                  "<Poco/JSON/Array.h>", "<Poco/JSON/Object.h>", "<gtest/gtest.h>"]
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
processors = len(os.sched_getaffinity(0))
with ThreadPoolExecutor(max_workers=processors) as pool:
    for options, path, result in pool.map(precompile, enumerate(sorted({o for u, o in jobs}))):
        if result.returncode != 0:
            sys.stderr.write(result.stderr)
            sys.exit("clang-check: the common headers do not compile under clang")
        headers[options] = path


def included_by(path, include_dirs, known):
    """The project headers that path includes, directly or through its headers."""
    found, pending = {path}, [path]
    while pending:
        current = pending.pop()
        if current not in known:
            names = re.findall(r'^\s*#\s*include\s+"([^"]+)"', open(current, errors="replace").read(), re.M)
            known[current] = []
            for name in names:
                for base in [os.path.dirname(current)] + include_dirs:
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        known[current].append(candidate)
                        break
        for header in known[current]:
            if header not in found:
                found.add(header)
                pending.append(header)
    return found


def declared_classes(paths, known):
    """The classes and structs that the files declare without defining them."""
    names = set()
    for path in paths:
        if path not in known:
            known[path] = set(re.findall(r'^\s*(?:class|struct)\s+(\w+)\s*;', open(path, errors="replace").read(),
                                         re.M))
        names |= known[path]
    return names


def file_of(cursor):
    location = cursor.location.file
    return os.path.normpath(location.name) if location else None


def check(job):
    """clang's errors for the unit, and each reference of one of its sources
    to a declaration of the project outside that source's includes."""
    unit, options = job
    unit_sources = jobs[job]
    include_dirs = [o[2:] for o in options if o.startswith("-I")]
    known_includes, known_declarations = {}, {}
    reach = {source: included_by(source, include_dirs, known_includes) for source in unit_sources}
    # The detailed record lists each use of a macro, which is looked up too.
    try:
        unit_ast = cindex.Index.create().parse(unit, args=[*options, "-include-pch", headers[options], "-w"],
                                               options=cindex.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD)
    except cindex.TranslationUnitLoadError as error:
        return unit, len(unit_sources), ["%s: libclang could not parse it: %s" % (unit, error)], []
    errors = [d.format() for d in unit_ast.diagnostics if d.severity >= cindex.Diagnostic.Error]
    missing = {}
    for top in unit_ast.cursor.get_children():
        if file_of(top) not in reach:
            continue
        for cursor in top.walk_preorder():
            # A namespace is opened in many files; its name needs none of them.
            if cursor.kind == cindex.CursorKind.NAMESPACE_REF:
                continue
            target = cursor.referenced
            if target is None:
                continue
            declared_in = file_of(target)
            source = file_of(cursor)
            if declared_in is None or not declared_in.startswith(project) or source not in reach:
                continue
            sources_reach = reach[source]
            if declared_in in sources_reach or file_of(target.canonical) in sources_reach:
                continue
            if cursor.kind == cindex.CursorKind.TYPE_REF and \
                    target.spelling in declared_classes(sources_reach, known_declarations):
                continue
            uses = missing.setdefault((source, declared_in), {})
            uses.setdefault(target.spelling, cursor.location.line)
    lines = ["%s:%d: uses %s of %s, which it does not include" % (
                 source, min(uses.values()), ", ".join(sorted(uses, key=uses.get)), os.path.relpath(header, root))
             for (source, header), uses in sorted(missing.items())]
    return unit, len(unit_sources), errors, lines


failed = 0
sources = 0
with ProcessPoolExecutor(max_workers=processors) as pool:
    for unit, count, errors, lines in pool.map(check, order):
        sources += count
        if errors or lines:
            failed += 1
            sys.stderr.writelines(line + "\n" for line in errors + lines)
if failed:
    print("clang-check: %d of %d translation units do not compile under clang-14 or miss an include"
          % (failed, len(jobs)))
    sys.exit(1)
print("clang-check: %d sources in %d translation units compile under clang-14 and include what they use"
      % (sources, len(jobs)))
EOF
