#!/usr/bin/env python3
"""mutate.py: measures how many planted faults the tests catch.

Plants one single-line fault (a mutant) at a time in the C++ files given,
rebuilds the server and the test executables that cover the file, runs them
and counts the mutant caught when one fails, crashes or overruns its time.
Run by hand, not by CI; standard library only.

Usage: scripts/mutate.py [options] PATH...   (folders such as src/export, or .cpp/.h files)
  --list                 print the candidate mutants (after sampling) and stop
  --sample N --seed S    N mutants per folder argument (and N for the files given together)
  --workers K            mutants run K at a time, each worker in its own copy of the tree
  --tests a_tests,b      these executables instead of every one that links the file's library;
                         "all" runs every executable, "others" every one the defaults
                         (FOLDER_TESTS, FILE_TESTS) leave out
  --only ID,ID | @FILE   only these mutants, from all of the paths' mutants, not a sample
                         (a file: one id a line, # comments)
  --results FILE         JSON file of every decided mutant, rewritten after each one
  --resume               skip the mutants the results file has already decided
  --equivalent FILE      ids of survivors that cannot change behaviour, one a line (# reason)
  --report               print the summary of the results file (all of it, or PATH...) and stop
  --keep                 keep the workers' trees and builds (build-mutation/) for a later run

The mutants: relational operators (< <=, > >=, == !=), && ||, + -, ++ --,
true false, a ! removed, an integer one more or less, an if or while condition
forced, break continue, "return status" made "return \"ok\"", and a statement
that is a plain call or assignment deleted. Comments, string and character
literals, preprocessor lines, the arguments of log calls (LOG_CALL) and
assertions are never touched; a row of a data table gives one mutant.

Each worker copies the working tree (tracked and untracked files, not ignored
ones) into <scratch>/w<K>/tree and configures <scratch>/w<K>/build once with
-DCMAKE_UNITY_BUILD=OFF for the libraries, so that a mutant recompiles only its
own file. A mutant that does not compile or link is stillborn and is not
counted. Score = caught / (planted - stillborn); the second score also leaves
out the survivors listed as equivalent.
"""
import argparse
import hashlib
import json
import os
import queue
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent

# The test executables that most likely catch a mutant of a folder's file:
# the folder's own executable, then those that drive the built server through
# that folder's code. They run first; after them, every other test executable
# that links the folder's library (a validation fault may show only in the
# editing tests' replies). An executable is run only until its first failing
# test.
FOLDER_TESTS = {
    "app": ["app_tests"],
    "util": ["util_tests"],
    "records": ["records_tests", "editing_tests"],
    "database": ["database_tests", "editing_tests"],
    "validation": ["validation_tests"],
    "search": ["search_tests"],
    "editing": ["editing_tests"],
    "export": ["export_tests"],
    "import": ["import_tests"],
    "ajax": ["ajax_tests"],
}
# Files whose behaviour other folders' executables drive through the server.
FILE_TESTS = [
    (r"src/ajax/Export", ["export_tests"]),
    (r"src/ajax/Import", ["import_tests"]),
    (r"src/ajax/(RecordEdit|MultiEdit)", ["editing_tests"]),
    (r"src/ajax/Search", ["search_tests"]),
    (r"src/ajax/Validation", ["validation_tests"]),
    (r"src/app/Ajax", ["ajax_tests"]),
    (r"src/records/.*(Pdf|Csv|Xml)", ["export_tests"]),
    (r"src/database/ImportHistory", ["import_tests"]),
    (r"src/validation/RevalidateModuleRecord", ["editing_tests"]),
    (r"src/search/MultiEditSummary", ["ajax_tests"]),
]
# Sources a folder scan leaves out: the test server's own operations, which
# only the tests call.
EXCLUDED_FILES = {"src/app/TestOperations.cpp"}
SERVER_TARGETS = ["invora-server", "invora-server-testops"]

# Calls whose arguments only build log or progress text (and assertions, which
# the release build compiles out): nothing inside them is mutated, and a
# statement holding one is not deleted.
LOG_CALL = re.compile(
    r"\b(PrintMessage|PrintError|Log|LoggedMessage|LogAndShow|OutputDebugStringA|printf|assert|static_assert)\s*\(")

# A mutant that makes a test run this many times its unmutated time (plus the
# slack, for a machine shared with other work) hangs and counts as caught; the
# whole executable has a limit of its own for hangs between tests.
TEST_TIME_FACTOR = 4
TEST_TIME_SLACK = 45.0
EXECUTABLE_TIME_FACTOR = 5
EXECUTABLE_TIME_SLACK = 120.0

# The scratch build keeps the test executables in unity batches: they are never
# mutated, and they are most of a clean build's time. Read by CMake through
# CMAKE_PROJECT_INCLUDE; the call runs once the whole tree is configured.
TEST_UNITY_CMAKE = """\
function(_mutation_batch_tests)
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        if(target MATCHES "_tests$")
            set_property(TARGET ${target} PROPERTY UNITY_BUILD ON)
            set_property(TARGET ${target} PROPERTY UNITY_BUILD_BATCH_SIZE 32)
            set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -Wno-subobject-linkage)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _mutation_batch_tests)
"""


# ---------------------------------------------------------------- source masks

def mask_source(text):
    """The text with comments blanked and the contents of string and character
    literals replaced by 's' (quotes kept), same length and lines; and the set
    of preprocessor line numbers (0-based), blanked too."""
    out = list(text)
    n = len(text)
    i = 0
    line = 0
    at_line_start = True
    pp_lines = set()

    def blank(a, b, fill=" "):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = fill

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            at_line_start = True
            i += 1
            continue
        if at_line_start and c in " \t":
            i += 1
            continue
        if at_line_start and c == "#":
            # A directive runs to the end of the line, or further after a backslash.
            j = i
            while True:
                end = text.find("\n", j)
                if end < 0:
                    end = n
                pp_lines.add(line)
                if end > 0 and text[end - 1] == "\\" and end < n:
                    line += 1
                    j = end + 1
                    continue
                break
            blank(i, end)
            i = end
            continue
        at_line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(i, end)
            i = end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            blank(i, end)
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            closing = ")" + raw.group(1) + '"'
            start = i + raw.end()
            end = text.find(closing, start)
            end = n if end < 0 else end
            line += text.count("\n", i, end)
            blank(start, end, "s")
            i = end + len(closing)
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, min(j, n), "s")
            i = j + 1
            continue
        i += 1
    return "".join(out), pp_lines


def matching_paren(masked, open_index):
    depth = 0
    for k in range(open_index, len(masked)):
        if masked[k] == "(":
            depth += 1
        elif masked[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def mask_log_calls(masked):
    """Blanks every log call (name and arguments); returns the new text and the
    0-based numbers of the lines that hold one."""
    out = list(masked)
    lines = set()
    for m in LOG_CALL.finditer(masked):
        if out[m.start()] == " ":
            continue  # inside an outer log call already blanked
        close = matching_paren(masked, m.end() - 1)
        if close < 0:
            continue
        first = masked.count("\n", 0, m.start())
        for k in range(first, first + masked.count("\n", m.start(), close) + 1):
            lines.add(k)
        for k in range(m.start(), close + 1):
            if out[k] != "\n":
                out[k] = " "
    return "".join(out), lines


# ---------------------------------------------------------------- mutation rules

RELATIONAL = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
KEYWORDS_NOT_STATEMENTS = {
    "return", "break", "continue", "throw", "goto", "case", "default", "using", "typedef", "delete",
    "new", "else", "do", "namespace", "template", "friend", "public", "private", "protected",
    "const", "constexpr", "static", "auto", "struct", "class", "enum", "union", "extern", "virtual",
    "explicit", "inline", "if", "for", "while", "switch", "try", "catch", "co_return", "operator",
}
STATEMENT_ENDINGS = (";", "{", "}", ")", "else", ":")


def line_mutants(orig, masked, statement_start, has_log_call):
    """(rule, column, mutated line) for one line: the original text, its mask,
    whether a statement begins and ends on it, whether it holds a log call."""
    found = []

    def replace(start, end, text, rule):
        found.append((rule, start, orig[:start] + text + orig[end:]))

    stripped = masked.strip()
    if stripped.startswith("template") or stripped.startswith("operator"):
        return found
    in_for_header = re.match(r"\s*for\s*\(", masked) is not None

    for m in re.finditer(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)", masked):
        replace(m.start(), m.end(), RELATIONAL[m.group(1)], "relational")
    for m in re.finditer(r"(?<=\s)(&&|\|\|)(?=\s)", masked):
        replace(m.start(), m.end(), "||" if m.group(1) == "&&" else "&&", "logical")
    # On a line with a literal or a string type, + mostly joins text.
    joins_text = re.search(r"[\"']|\bto_string\b|\bstd::string\b|\bsubstr\b", masked) is not None
    for m in re.finditer(r"(?<=\s)([+-])(=?)(?=\s)", masked):
        if joins_text or masked[:m.start()].rstrip().endswith(("(", ",", "=", "return")):
            continue
        replace(m.start(), m.start() + 1, "-" if m.group(1) == "+" else "+", "arithmetic")
    if not in_for_header:
        for m in re.finditer(r"\+\+|--", masked):
            replace(m.start(), m.end(), "--" if m.group(0) == "++" else "++", "increment")
    for m in re.finditer(r"\b(true|false)\b", masked):
        replace(m.start(), m.end(), "false" if m.group(1) == "true" else "true", "boolean")
    for m in re.finditer(r"!(?!=)", masked):
        replace(m.start(), m.end(), "", "negation")
    literals = list(re.finditer(r"(?<![\w.'])(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)(?![\w.'])", masked))
    # A row of a data table gives one mutant, or the tables would be most of a sample.
    table_row = len(literals) > 3
    for m in literals[:1] if table_row else literals:
        digits = m.group(1)
        # An array's size in its declaration: a larger or smaller buffer changes no result.
        if masked[m.start() - 1:m.start()] == "[" and re.match(r"\s*[\w:<>]+[\s*&]+\w+\[", masked):
            continue
        value = int(digits, 16) if digits[:2].lower() == "0x" else int(digits)
        fmt = (lambda v: hex(v)) if digits[:2].lower() == "0x" else str
        if value == 0:
            replace(m.start(1), m.end(1), fmt(1), "constant+1")
        else:
            replace(m.start(1), m.end(1), fmt(value + 1), "constant+1")
            if not table_row:
                replace(m.start(1), m.end(1), fmt(value - 1), "constant-1")
    for m in re.finditer(r"\b(if|while)\s*\(", masked):
        close = matching_paren(masked, m.end() - 1)
        if close < 0:
            continue
        condition = masked[m.end():close].strip()
        # Declarations and assignments in conditions, and fixed ones, are left alone.
        if not condition or ";" in condition or condition in ("true", "false"):
            continue
        if re.search(r"(?<![=!<>])=(?!=)", condition):
            continue
        if masked[:m.start()].rstrip().endswith("}") and m.group(1) == "while":
            continue  # the end of a do-while loop; forcing it changes nothing a line shows
        forced = ["false"] if m.group(1) == "while" else ["true", "false"]
        for value in forced:
            replace(m.end(), close, value, "condition-" + value)
    for m in re.finditer(r"\b(break|continue)(\s*;)", masked):
        replace(m.start(1), m.end(1), "continue" if m.group(1) == "break" else "break", "jump")
    for m in re.finditer(r"\breturn\s+(status|\w+Status)\s*;", masked):
        replace(m.start(1), m.end(1), '"ok"', "return-ok")
    if statement_start and not has_log_call and stripped.endswith(";") and "{" not in stripped \
            and "}" not in stripped:
        first_word = re.match(r"[A-Za-z_]\w*", stripped)
        if first_word and first_word.group(0) not in KEYWORDS_NOT_STATEMENTS:
            # A call or an assignment: what comes before its first "(" or its
            # assignment operator is one name or member path; with a space in
            # it, the line declares something and deleting it only stops the build.
            call = re.match(r"([\w:.\->\[\]]+)\s*\(", stripped)
            assign = re.match(r"([\w:.\->\[\]*]+)\s*(=|\+=|-=|\|=|&=|\*=|/=)\s*[^=]", stripped)
            step = re.match(r"([\w:.\->\[\]]+)(\+\+|--)\s*;$", stripped)
            if (call and stripped.endswith(");")) or assign or step:
                indent = len(orig) - len(orig.lstrip())
                found.append(("delete", indent, orig[:indent] + "{}"))
    return found


def file_candidates(relpath):
    """Every mutant of one file: dicts with id, file, line, col, rule, original, mutated."""
    text = (REPO / relpath).read_text(encoding="utf-8", errors="replace")
    masked, pp_lines = mask_source(text)
    masked, log_lines = mask_log_calls(masked)
    orig_lines = text.split("\n")
    masked_lines = masked.split("\n")
    # Where a statement may begin: after a line that ends one (or opens or
    # closes a block), with no bracket left open.
    depth = 0
    previous_end = ";"
    seen = {}
    found = []
    for index, (orig, mline) in enumerate(zip(orig_lines, masked_lines)):
        starts_here = depth == 0 and previous_end.endswith(STATEMENT_ENDINGS)
        for ch in mline:
            if ch in "([":
                depth += 1
            elif ch in ")]":
                depth = max(0, depth - 1)
        stripped = mline.strip()
        if stripped:
            previous_end = stripped
        occurrence = seen.get(orig, 0)
        seen[orig] = occurrence + 1
        if index in pp_lines or not stripped:
            continue
        single_statement = starts_here and depth == 0
        for rule, col, mutated in line_mutants(orig, mline, single_statement, index in log_lines):
            key = f"{relpath}|{orig}|{occurrence}|{rule}|{col}|{mutated}"
            found.append({
                "id": hashlib.sha1(key.encode()).hexdigest()[:10],
                "file": relpath,
                "line": index + 1,
                "col": col,
                "rule": rule,
                "original": orig,
                "mutated": mutated,
            })
    return found


def folder_of(relpath):
    parts = Path(relpath).parts
    return "/".join(parts[:2]) if len(parts) > 2 and parts[0] == "src" else str(Path(relpath).parent)


def default_tests_for(relpath):
    """The executables most likely to catch a mutant of the file."""
    parts = Path(relpath).parts
    tests = list(FOLDER_TESTS.get(parts[1], [])) if len(parts) > 2 and parts[0] == "src" else []
    for pattern, extra in FILE_TESTS:
        if re.match(pattern, relpath):
            tests += [t for t in extra if t not in tests]
    return tests


def tests_for(relpath, override, linking):
    """The executables for a file, in the order they run: the defaults, then
    every other executable that links the file's library (linking: library
    folder -> executables, from the build); or the override: "all" names every
    executable, "others" those the defaults leave out."""
    every = sorted({t for tests in linking.values() for t in tests})
    if override == ["all"]:
        return every
    if override and override != ["others"]:
        return list(override)
    defaults = default_tests_for(relpath)
    if override == ["others"]:
        return [t for t in every if t not in defaults]
    parts = Path(relpath).parts
    library = parts[1] if len(parts) > 2 and parts[0] == "src" else None
    return defaults + sorted(t for t in linking.get(library, ()) if t not in defaults)


def executables_linking(build):
    """Library folder -> the test executables (tests/*_tests) whose link step
    takes that folder's library, read from a configured build's build.ninja."""
    linking = {}
    statement = ""
    for text in (build / "build.ninja").read_text().splitlines():
        statement = statement[:-1] + text if statement.endswith("$") else text
        if statement.endswith("$"):
            continue
        m = re.match(r"build (tests/\w+_tests)(?: |:)", statement)
        if m and "CXX_EXECUTABLE_LINKER" in statement:
            name = Path(m.group(1)).name
            for library in re.findall(r"\blibinvora_(\w+)\.a\b", statement):
                linking.setdefault(library, set()).add(name)
    return linking


def select_mutants(paths, sample, seed):
    """The mutants of the paths: per folder argument, and for the files named
    together, all of them or a sample of the given size drawn reproducibly."""
    groups = {}
    loose = []
    for p in paths:
        full = (REPO / p).resolve() if not Path(p).is_absolute() else Path(p).resolve()
        rel = full.relative_to(REPO).as_posix()
        if full.is_dir():
            files = sorted(f.relative_to(REPO).as_posix() for f in full.glob("*.cpp"))
            groups[rel] = [f for f in files if f not in EXCLUDED_FILES]
        elif full.is_file():
            loose.append(rel)
        else:
            sys.exit(f"mutate.py: no such file or folder: {p}")
    if loose:
        groups["(files: " + " ".join(loose) + ")"] = loose
    chosen = []
    for name, files in groups.items():
        candidates = [c for f in files for c in file_candidates(f)]
        if sample and len(candidates) > sample:
            candidates = random.Random(f"{seed}/{name}").sample(candidates, sample)
        candidates.sort(key=lambda c: (c["file"], c["line"], c["col"], c["rule"]))
        chosen += candidates
    return chosen


# ---------------------------------------------------------------- results

def load_results(path):
    if path and Path(path).exists():
        return json.loads(Path(path).read_text())
    return {"mutants": {}}


def save_results(path, results):
    if not path:
        return
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    part = path.with_name("." + path.name + ".part")
    part.write_text(json.dumps(results, indent=1, sort_keys=True) + "\n")
    os.replace(part, path)


def load_equivalents(path):
    if not path:
        return {}
    ids = {}
    for line in Path(path).read_text().splitlines():
        text, _, reason = line.partition("#")
        if text.strip():
            ids[text.split()[0]] = reason.strip()
    return ids


def show(line):
    return " ".join(line.split())


def report(entries, equivalents, out=sys.stdout):
    folders = {}
    for e in entries:
        folders.setdefault(folder_of(e["file"]), []).append(e)
    header = f"{'folder':<16}{'planted':>8}{'stillborn':>10}{'caught':>8}{'survived':>9}{'equiv':>6}" \
             f"{'score':>8}{'w/o equiv':>10}"
    print(header, file=out)
    totals = [0, 0, 0, 0, 0]

    def row(name, planted, stillborn, caught, survived, equivalent):
        live = planted - stillborn
        score = f"{caught / live:.0%}" if live else "-"
        score_eq = f"{caught / (live - equivalent):.0%}" if live - equivalent > 0 else "-"
        print(f"{name:<16}{planted:>8}{stillborn:>10}{caught:>8}{survived:>9}{equivalent:>6}{score:>8}{score_eq:>10}",
              file=out)

    for folder in sorted(folders):
        es = folders[folder]
        counts = [len(es), sum(e["status"] == "stillborn" for e in es), sum(e["status"] == "caught" for e in es),
                  sum(e["status"] == "survived" for e in es),
                  sum(e["status"] == "survived" and e["id"] in equivalents for e in es)]
        totals = [a + b for a, b in zip(totals, counts)]
        row(folder, *counts)
    row("all", *totals)
    survivors = sorted((e for e in entries if e["status"] == "survived"), key=lambda e: (e["file"], e["line"]))
    if survivors:
        print("\nsurvivors:", file=out)
    for e in survivors:
        mark = "  (equivalent" + (": " + equivalents[e["id"]] if equivalents[e["id"]] else "") + ")" \
            if e["id"] in equivalents else ""
        print(f"{e['id']}  {e['file']}:{e['line']}  {show(e['original'])}  →  {show(e['mutated'])}{mark}", file=out)


# ---------------------------------------------------------------- workers

def run(command, cwd=None, env=None, timeout=None):
    return subprocess.run(command, cwd=cwd, env=env, timeout=timeout, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace")


def working_tree_files():
    listing = run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=REPO)
    if listing.returncode != 0:
        sys.exit("mutate.py: git ls-files failed: " + listing.stdout)
    return [f for f in listing.stdout.split("\0") if f and (REPO / f).is_file()]


class Worker:
    def __init__(self, index, scratch, jobs):
        self.index = index
        self.root = scratch / f"w{index}"
        self.tree = self.root / "tree"
        self.build = self.root / "build"
        self.tmp = self.root / "tmp"
        self.saved = self.root / "saved"
        self.jobs = jobs
        self.stopped = False
        self._process = None
        self._consumers = {}

    def stop(self):
        """Ends the test executable this worker runs (its own process group)."""
        self.stopped = True
        process = self._process
        if process is not None:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass

    def log(self, text):
        print(f"[w{self.index}] {text}", flush=True)

    def sync_tree(self, files):
        """Makes the tree a copy of the working tree; a file is rewritten only
        when it differs, so a kept build rebuilds only what changed (and a
        mutant left by an interrupted run is undone)."""
        wanted = set(files)
        for rel in files:
            src, dst = REPO / rel, self.tree / rel
            if dst.exists() and dst.read_bytes() == src.read_bytes():
                continue
            dst.parent.mkdir(parents=True, exist_ok=True)
            # Dated now, not as the original: an object built from a mutant
            # the interrupted run left behind is newer than the original's
            # date and would otherwise be kept.
            shutil.copyfile(src, dst)
            shutil.copymode(src, dst)
        for path in list(self.tree.rglob("*")):
            if path.is_file() and path.relative_to(self.tree).as_posix() not in wanted:
                path.unlink()

    def configure(self, unity_cmake):
        if (self.build / "build.ninja").exists():
            return
        self.build.mkdir(parents=True, exist_ok=True)
        done = run(["cmake", "-S", str(self.tree), "-B", str(self.build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DCMAKE_UNITY_BUILD=OFF", "-DINVORA_BUILD_BENCHMARKS=OFF",
                    f"-DCMAKE_PROJECT_INCLUDE={unity_cmake}"])
        if done.returncode != 0:
            raise RuntimeError(f"cmake failed in {self.build}:\n{done.stdout[-3000:]}")

    def ninja(self, targets):
        started = time.monotonic()
        done = run(["ninja", "-C", str(self.build), "-j", str(self.jobs)] + targets)
        return done.returncode == 0, done.stdout, time.monotonic() - started

    def fresh_tmp(self):
        shutil.rmtree(self.tmp, ignore_errors=True)
        self.tmp.mkdir(parents=True)

    def run_executable(self, name, test_limits=None, total_limit=None, fail_fast=True):
        """Runs one test executable. Returns (outcome, detail, seconds, per-test
        seconds): outcome is "passed", "failed", "crashed" or "timeout"."""
        self.fresh_tmp()
        env = dict(os.environ, TMPDIR=str(self.tmp))
        command = [str(self.build / "tests" / name)] + (["--gtest_fail_fast"] if fail_fast else [])
        started = time.monotonic()
        process = subprocess.Popen(command, cwd=self.build, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True)
        self._process = process
        lines = queue.Queue()

        def reader():
            for text in process.stdout:
                lines.put(text)
            lines.put(None)

        threading.Thread(target=reader, daemon=True).start()
        current, current_started, failed = None, started, None
        durations = {}
        outcome = None
        while True:
            now = time.monotonic()
            limit = (test_limits or {}).get(current, None) if current else None
            deadlines = []
            if limit is not None:
                deadlines.append(current_started + limit)
            if total_limit is not None:
                deadlines.append(started + total_limit)
            wait = max(0.1, min(deadlines) - now) if deadlines else None
            try:
                text = lines.get(timeout=wait)
            except queue.Empty:
                outcome = "timeout"
                break
            if text is None:
                break
            m = re.match(r"\[ RUN      \] (\S+)", text)
            if m:
                current, current_started = m.group(1), time.monotonic()
                continue
            m = re.match(r"\[       OK \] (\S+) \((\d+) ms\)", text)
            if m:
                durations[m.group(1)] = int(m.group(2)) / 1000.0
                current = None
                continue
            m = re.match(r"\[  FAILED  \] (\S+\.\S+)", text)
            if m and failed is None:
                failed = m.group(1)
        if outcome == "timeout":
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        code = process.wait()
        self._process = None
        try:
            os.killpg(process.pid, signal.SIGKILL)  # servers a crashed test left behind
        except (ProcessLookupError, PermissionError):
            pass
        seconds = time.monotonic() - started
        if outcome == "timeout":
            return "timeout", f"{name}: timeout in {current or 'start-up'}", seconds, durations
        if code < 0:
            return "crashed", f"{name}: signal {-code} in {current or 'start-up'}", seconds, durations
        if code != 0:
            if failed:
                return "failed", f"{name}: {failed}", seconds, durations
            return "crashed", f"{name}: exit {code} in {current or 'exit'}", seconds, durations
        return "passed", name, seconds, durations

    # -- one mutant

    def objects_of(self, relpath):
        return list(self.build.glob(f"CMakeFiles/*.dir/{relpath}.o"))

    def consumers_of(self, obj):
        """The outputs ninja builds from an object: its library or executable."""
        if obj not in self._consumers:
            query = run(["ninja", "-C", str(self.build), "-t", "query", str(obj.relative_to(self.build))])
            outputs, section = [], None
            for text in query.stdout.splitlines():
                if text.strip() in ("input:", "outputs:"):
                    section = text.strip()
                elif section == "outputs:" and text.startswith("    "):
                    outputs.append(self.build / text.strip())
            self._consumers[obj] = outputs
        return self._consumers[obj]

    def try_mutant(self, mutant, executables, limits):
        source = self.tree / mutant["file"]
        original = source.read_bytes()
        lines = original.decode("utf-8", errors="surrogateescape").split("\n")
        index = mutant["line"] - 1
        if index >= len(lines) or lines[index] != mutant["original"]:
            return {"status": "skipped", "detail": "the line has changed since the mutants were listed"}
        before = os.stat(source)
        # A source's object is kept and put back afterwards, dated as the
        # mutant's object, so that putting the source back costs no second
        # compile; its library or executable is removed so that it is relinked.
        objects = self.objects_of(mutant["file"]) if source.suffix == ".cpp" else []
        saved = []
        self.saved.mkdir(parents=True, exist_ok=True)
        for k, obj in enumerate(objects):
            copy = self.saved / f"{k}.o"
            shutil.copy2(obj, copy)
            saved.append((obj, copy))
        lines[index] = mutant["mutated"]
        result = {}
        try:
            source.write_bytes("\n".join(lines).encode("utf-8", errors="surrogateescape"))
            built, output, build_seconds = self.ninja(SERVER_TARGETS + executables)
            result["build_seconds"] = round(build_seconds, 1)
            if not built:
                error = next((t for t in output.splitlines() if "error" in t), output.strip()[-200:])
                return dict(result, status="stillborn", detail=error.strip()[:300])
            test_seconds = 0.0
            for name in executables:
                outcome, detail, seconds, _ = self.run_executable(name, limits[name]["tests"], limits[name]["total"])
                test_seconds += seconds
                if outcome != "passed":
                    return dict(result, status="caught", detail=f"{outcome}: {detail}",
                                test_seconds=round(test_seconds, 1))
            return dict(result, status="survived", detail="", test_seconds=round(test_seconds, 1))
        finally:
            source.write_bytes(original)
            os.utime(source, ns=(before.st_atime_ns, before.st_mtime_ns))
            for obj, copy in saved:
                if obj.exists():
                    mutant_time = os.stat(obj).st_mtime_ns
                    shutil.copyfile(copy, obj)
                    os.utime(obj, ns=(mutant_time, mutant_time))
                    for output in self.consumers_of(obj):
                        if output.exists():
                            output.unlink()
                else:
                    shutil.copy2(copy, obj)  # the failed compile removed it; the old one is current again
            if not objects:
                os.utime(source)  # a header: everything that includes it is rebuilt


# ---------------------------------------------------------------- main

def measure_baselines(worker, executables):
    """Runs each executable once whole and returns per executable its total
    seconds and each test's seconds; exits when one fails unmutated."""
    baselines = {}
    for name in executables:
        outcome, detail, seconds, durations = worker.run_executable(name, fail_fast=False)
        worker.log(f"baseline {name}: {outcome} in {seconds:.0f} s")
        if outcome != "passed":
            raise RuntimeError("the unmutated tree fails its tests: " + detail)
        baselines[name] = {"seconds": round(seconds, 1), "tests": durations}
    return baselines


def time_limits(baselines):
    limits = {}
    for name, b in baselines.items():
        limits[name] = {
            "total": EXECUTABLE_TIME_FACTOR * b["seconds"] + EXECUTABLE_TIME_SLACK,
            "tests": {t: TEST_TIME_FACTOR * s + TEST_TIME_SLACK for t, s in b["tests"].items()},
        }
    return limits


def git_head():
    head = run(["git", "rev-parse", "HEAD"], cwd=REPO).stdout.strip()
    dirty = run(["git", "status", "--porcelain", "--untracked-files=no"], cwd=REPO).stdout.strip()
    return head + ("+changes" if dirty else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="*")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--sample", type=int, default=0)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--workers", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=1, help="ninja jobs per worker (default 1)")
    parser.add_argument("--tests", default="")
    parser.add_argument("--only", default="")
    parser.add_argument("--results", default=str(REPO / "build-mutation" / "results.json"))
    parser.add_argument("--resume", action="store_true")
    parser.add_argument("--equivalent", default="")
    parser.add_argument("--report", action="store_true")
    parser.add_argument("--scratch", default=str(REPO / "build-mutation"))
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()

    results = load_results(args.results)
    equivalents = load_equivalents(args.equivalent)
    if args.report:
        entries = list(results["mutants"].values())
        if args.paths:
            wanted = {m["id"] for m in select_mutants(args.paths, args.sample, args.seed)}
            entries = [e for e in entries if e["id"] in wanted]
        report(entries, equivalents)
        return
    if not args.paths:
        parser.error("give at least one folder or file")
    override = [t for t in args.tests.split(",") if t]
    if args.only:
        # Named mutants are looked for among all of the files' mutants, so that
        # the survivors of an earlier run are found again after the code moved.
        only = set(args.only.split(","))
        if args.only.startswith("@"):
            only = set(load_equivalents(args.only[1:]))
        mutants = [m for m in select_mutants(args.paths, 0, args.seed) if m["id"] in only]
    else:
        mutants = select_mutants(args.paths, args.sample, args.seed)
    if args.list:
        for m in mutants:
            print(f"{m['id']}  {m['file']}:{m['line']}  {m['rule']:<14} {show(m['original'])}  →  {show(m['mutated'])}")
        print(f"{len(mutants)} mutants", file=sys.stderr)
        return

    decided = {"caught", "survived", "stillborn"}
    todo = [m for m in mutants
            if not (args.resume and results["mutants"].get(m["id"], {}).get("status") in decided
                    and results["mutants"][m["id"]]["original"] == m["original"])]

    scratch = Path(args.scratch).resolve()
    scratch.mkdir(parents=True, exist_ok=True)
    unity_cmake = scratch / "batch-tests.cmake"
    unity_cmake.write_text(TEST_UNITY_CMAKE)
    workers = [Worker(k, scratch, args.jobs) for k in range(max(1, args.workers))]
    # Which executables link which library is read from the first worker's
    # configured build; the other workers configure the same tree alike.
    files = working_tree_files()
    workers[0].sync_tree(files)
    workers[0].configure(unity_cmake)
    linking = executables_linking(workers[0].build)
    for m in mutants:
        m["tests"] = tests_for(m["file"], override, linking)
        if not m["tests"]:
            sys.exit(f"mutate.py: no test executable for {m['file']}; name them with --tests")
    executables = sorted({t for m in todo for t in m["tests"]})
    print(f"{len(mutants)} mutants, {len(mutants) - len(todo)} already decided; "
          f"executables: {' '.join(executables)}", flush=True)
    if todo:
        results.setdefault("runs", []).append({
            "started": time.strftime("%Y-%m-%d %H:%M:%S"), "commit": git_head(), "paths": args.paths,
            "sample": args.sample, "seed": args.seed, "workers": len(workers), "mutants": len(mutants)})
    try:
        if todo:
            run_mutants(workers, todo, executables, results, args.results, unity_cmake)
    except KeyboardInterrupt:
        print("\nmutate.py: interrupted; each tree is put right at the next start", file=sys.stderr)
        for w in workers:
            w.stop()
        sys.exit(130)
    finally:
        if not args.keep:
            for w in workers:
                shutil.rmtree(w.root, ignore_errors=True)
            unity_cmake.unlink(missing_ok=True)
    entries = [dict(results["mutants"][m["id"]]) for m in mutants if m["id"] in results["mutants"]]
    print()
    report(entries, equivalents)


def run_mutants(workers, todo, executables, results, results_path, unity_cmake):
    """Each worker builds its tree, then takes mutants from the queue; the
    first worker built measures the baselines while the others still build."""
    files = working_tree_files()
    pending = queue.Queue()
    lock = threading.Lock()
    shared = {"done": 0, "limits": None, "errors": [], "measurer": None}
    measured = threading.Event()

    def work(worker):
        try:
            worker.sync_tree(files)
            worker.configure(unity_cmake)
            worker.log("building")
            built, output, seconds = worker.ninja(SERVER_TARGETS + executables)
            if not built:
                raise RuntimeError("the unmutated tree does not build:\n" + output[-3000:])
            worker.log(f"built in {seconds:.0f} s")
            with lock:
                measures = shared["measurer"] is None
                if measures:
                    shared["measurer"] = worker.index
            if measures:
                baselines = measure_baselines(worker, executables)
                results.setdefault("baselines", {}).update(
                    {name: b["seconds"] for name, b in baselines.items()})
                shared["baselines"] = baselines
                shared["limits"] = time_limits(baselines)
                # The costliest mutants first, so that no worker is left with a long one at the end.
                for m in sorted(todo, key=lambda m: -sum(baselines[t]["seconds"] for t in m["tests"])):
                    pending.put(m)
                measured.set()
            else:
                measured.wait()
        except Exception as error:  # reported once every worker has stopped
            with lock:
                shared["errors"].append(f"w{worker.index}: {error}")
                if shared["measurer"] == worker.index:
                    measured.set()  # no baselines: the others stop too
            return
        if shared["limits"] is None:
            return
        # The likeliest catchers first, cheapest first among them: most mutants
        # are caught by the first that fails.
        while not worker.stopped:
            try:
                m = pending.get_nowait()
            except queue.Empty:
                return
            started = time.monotonic()
            defaults = default_tests_for(m["file"])
            tests = sorted(m["tests"], key=lambda t: (t not in defaults, shared["baselines"][t]["seconds"]))
            outcome = worker.try_mutant(m, tests, shared["limits"])
            if worker.stopped:
                return
            entry = {k: m[k] for k in ("id", "file", "line", "col", "rule", "original", "mutated")}
            entry["tests"] = tests
            entry.update(outcome)
            with lock:
                shared["done"] += 1
                if entry["status"] != "skipped":
                    results["mutants"][m["id"]] = entry
                    save_results(results_path, results)
                print(f"[{shared['done']}/{len(todo)}] w{worker.index} {entry['status']:<9} {m['file']}:{m['line']}  "
                      f"{show(m['original'])}  →  {show(m['mutated'])}  {entry.get('detail', '')[:100]}  "
                      f"({time.monotonic() - started:.0f} s)", flush=True)

    threads = [threading.Thread(target=work, args=(w,), daemon=True) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(timeout=1)
    if shared["errors"]:
        sys.exit("mutate.py: " + "\n".join(shared["errors"]))


if __name__ == "__main__":
    main()
