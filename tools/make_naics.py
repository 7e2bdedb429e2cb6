#!/usr/bin/env python3
"""make_naics.py: builds resources/naics.txt from the NAICS 2022 source table.

One code per line: the six-digit code, one space, the official title. No header
and no comment lines: the server reads every line as a code.

Usage: make_naics.py SOURCE_DATA_DIR OUTPUT_FILE
  SOURCE_DATA_DIR holds naics_2022.tsv (see resources/README.md).
"""
import csv
import re
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    with open(source + "/naics_2022.tsv", encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    codes = set()
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        for row in rows:
            code, title = row["code"].strip(), " ".join(row["title"].split())
            if not re.fullmatch(r"[0-9]{6}", code) or not title:
                sys.exit(f"bad NAICS row: {row}")
            if code in codes:
                sys.exit(f"repeated NAICS code {code}")
            codes.add(code)
            out.write(f"{code} {title}\n")
    print(f"{output}: {len(codes)} codes")


if __name__ == "__main__":
    main()
