#!/usr/bin/env python3
"""make_unicode_letters.py: builds src/util/UnicodeLettersTable.cpp, the
letters of every script as runs of code points, from the Unicode Character
Database.

A letter is a code point of General Category L (Lu, Ll, Lt, Lm, Lo) whose
Script is a script of its own, not Common, Inherited or Unknown. Each run
holds consecutive letters of one script; runs are in code point order and
never overlap. Every script has a number of its own, Latin 1, except that
Han, Hiragana, Katakana, Bopomofo and Hangul share one, and so do the
fullwidth letters (East Asian Width F, the Latin letters of the Halfwidth
and Fullwidth Forms): Chinese, Japanese and Korean text mix them. The
Supplementary and Tertiary Ideographic Planes (U+20000 to U+3FFFF) are Han
throughout, so that ideographs a later Unicode version adds there count too.

The file also lists the blocks of the symbols that East Asian text holds
beside its letters, under the number of its letters: the signs that end
Chinese, Japanese and Korean company names (㈱ ㈜ ㍿) are no letters (General
Category So, Script Common), so a name cut inside one would not be seen to
go on in its own script. Blocks are taken whole, by their names in the
database, unassigned code points included, so that symbols a later Unicode
version adds to one count too (㋿ U+32FF, the square era name Reiwa, came in
12.1). The blocks of East Asian symbols, taken or left out, and why:

  taken
    CJK Symbols and Punctuation       the closing brackets that end names
                                      and addresses (」 』 】 〕), the postal
                                      mark, the ditto and iteration marks
    Enclosed CJK Letters and Months   the company signs of Japanese and
                                      Korean names (㈱ ㈲ ㈜), the circled
                                      ideographs (㊤ ㊣)
    CJK Compatibility                 the square company sign (㍿), the era
                                      names, the square Katakana units
    Halfwidth and Fullwidth Forms     the fullwidth parentheses, ampersand
                                      and yen sign of names (（株） ＆ ￥), the
                                      halfwidth corner brackets and middle dot
  left out
    Kanbun, CJK Strokes, Kangxi Radicals, CJK Radicals Supplement,
    Ideographic Description Characters, Yijing Hexagram Symbols
                                      the apparatus of dictionaries and of
                                      annotated classical text, not of names
    Vertical Forms, CJK Compatibility Forms, Small Form Variants
                                      punctuation of vertical text and of old
                                      Chinese code pages, which a name field
                                      does not hold
    Enclosed Ideographic Supplement   squared ideographs of signs and
                                      broadcasts, held as emoji
    Ideographic Symbols and Punctuation
                                      marks of Tangut, Nushu and Khitan

Of the blocks taken, only Enclosed CJK Letters and Months and CJK
Compatibility let a broken end count that begins no East Asian letter (E3 88
to E3 8F); the ends inside the other two (E3 80, EF BC to EF BF) begin letters
as well (々, the fullwidth and halfwidth letters), and the blocks are taken
for the names that hold them. Of those left out, the vertical and small forms
and the hexagrams would count such ends (EF B8, EF B9, E4 B7); the rest begin
with bytes that already count, as letters or as a symbol of any text.

Python's standard library gives the General Category (unicodedata) but
neither the Script property nor the blocks, which come from perl's copy of
the same database (Unicode::UCD, shipped with every perl); the script stops
when the two copies are of different Unicode versions.

Usage: make_unicode_letters.py OUTPUT_FILE
Rerunning it with the same Unicode version gives a byte-identical file.
"""
import subprocess
import sys
import unicodedata

LATIN = "Latin"
EAST_ASIAN = ("Han", "Hiragana", "Katakana", "Bopomofo", "Hangul", "Fullwidth Latin")
NOT_A_SCRIPT = ("Common", "Inherited", "Unknown")
IDEOGRAPHIC_PLANES = (0x20000, 0x3FFFF)
EAST_ASIAN_SYMBOL_BLOCKS = ("CJK Symbols and Punctuation", "Enclosed CJK Letters and Months",
                            "CJK Compatibility", "Halfwidth and Fullwidth Forms")
LAST_CODE_POINT = 0x10FFFF

# Prints the Unicode version, then one line per run of the Script property:
# its first code point and the script's name.
PERL_SCRIPT_MAP = r"""
use Unicode::UCD qw(prop_invmap);
my ($starts, $scripts) = prop_invmap("Script");
print Unicode::UCD::UnicodeVersion(), "\n";
print "$starts->[$_]\t$scripts->[$_]\n" for 0 .. $#$starts;
"""

# Prints, for each block named as an argument, one line per run of it: its
# first and last code point and the block's name.
PERL_BLOCKS = r"""
use Unicode::UCD qw(charblock);
for my $name (@ARGV) {
    my $runs = charblock($name) or next;
    print "$_->[0]\t$_->[1]\t$name\n" for @$runs;
}
"""


def read_script_runs():
    """The Unicode version and the runs (first, last, script) of the Script property."""
    lines = subprocess.run(["perl", "-e", PERL_SCRIPT_MAP], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    version = lines[0]
    starts = []
    for line in lines[1:]:
        first, script = line.split("\t")
        starts.append((int(first), script))
    runs = []
    for i, (first, script) in enumerate(starts):
        last = starts[i + 1][0] - 1 if i + 1 < len(starts) else LAST_CODE_POINT
        runs.append((first, last, script))
    return version, runs


def read_symbol_blocks():
    """The runs (first, last, block name) of the East Asian symbol blocks, in code point order."""
    lines = subprocess.run(["perl", "-e", PERL_BLOCKS, *EAST_ASIAN_SYMBOL_BLOCKS], capture_output=True,
                           text=True, check=True).stdout.splitlines()
    blocks = []
    for line in lines:
        first, last, name = line.split("\t")
        blocks.append((int(first), int(last), name))
    missing = set(EAST_ASIAN_SYMBOL_BLOCKS) - {name for _, _, name in blocks}
    if missing:
        sys.exit(f"the database names no block {', '.join(sorted(missing))}")
    return sorted(blocks)


def letter_script(code_point, script):
    """The script the code point counts for as a letter, or None."""
    character = chr(code_point)
    if IDEOGRAPHIC_PLANES[0] <= code_point <= IDEOGRAPHIC_PLANES[1]:
        if unicodedata.category(character) != "Cn" and script != "Han":
            sys.exit(f"U+{code_point:04X} of the ideographic planes is {script}")
        return "Han"
    if script in NOT_A_SCRIPT or not unicodedata.category(character).startswith("L"):
        return None
    if unicodedata.east_asian_width(character) == "F":
        return "Fullwidth " + script
    return script


def letter_runs(script_runs):
    """Runs (first, last, script) of consecutive letters of one script."""
    letters = []
    for first, last, script in script_runs:
        for code_point in range(first, last + 1):
            letter = letter_script(code_point, script)
            if letter is None:
                continue
            if letters and letters[-1][2] == letter and letters[-1][1] == code_point - 1:
                letters[-1][1] = code_point
            else:
                letters.append([code_point, code_point, letter])
    return letters


def script_numbers(letters):
    """Latin 1, then the other scripts in the order of their names."""
    numbers = {LATIN: 1}
    groups = {LATIN: 1}
    for script in sorted({script for _, _, script in letters} - {LATIN}):
        group = EAST_ASIAN[0] if script in EAST_ASIAN else script
        if group not in groups:
            groups[group] = len(groups) + 1
        numbers[script] = groups[group]
    if max(numbers.values()) > 255:
        sys.exit("more scripts than a byte numbers")
    return numbers


def write_table(output, version, letters, numbers, symbol_blocks):
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        out.write(f"""// UnicodeLettersTable.cpp
//
// Generated by tools/make_unicode_letters.py from the Unicode Character
// Database {version}; do not edit by hand. The letters of every script, as
// runs of consecutive code points of one script in code point order, and the
// blocks of the symbols that East Asian text holds beside its letters.
#include "util/UnicodeLetters.h"

const ScriptRange kLetterRanges[] = {{
""")
        for first, last, script in letters:
            out.write(f"    {{0x{first:04X}, 0x{last:04X}, {numbers[script]}}},  // {script.replace('_', ' ')}\n")
        out.write("""};

const size_t kLetterRangeCount = sizeof kLetterRanges / sizeof kLetterRanges[0];

const ScriptRange kSymbolBlocks[] = {
""")
        for first, last, name in symbol_blocks:
            out.write(f"    {{0x{first:04X}, 0x{last:04X}, {numbers[EAST_ASIAN[0]]}}},  // {name}\n")
        out.write("""};

const size_t kSymbolBlockCount = sizeof kSymbolBlocks / sizeof kSymbolBlocks[0];
""")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = sys.argv[1]
    version, script_runs = read_script_runs()
    if version != unicodedata.unidata_version:
        sys.exit(f"perl's Unicode {version} and Python's {unicodedata.unidata_version} differ")
    letters = letter_runs(script_runs)
    numbers = script_numbers(letters)
    symbol_blocks = read_symbol_blocks()
    write_table(output, version, letters, numbers, symbol_blocks)
    print(f"{output}: {len(letters)} runs of letters of {len(set(numbers.values()))} scripts, "
          f"{len(symbol_blocks)} blocks of East Asian symbols, Unicode {version}")


if __name__ == "__main__":
    main()
