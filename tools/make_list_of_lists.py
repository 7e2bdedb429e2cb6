#!/usr/bin/env python3
"""make_list_of_lists.py: builds resources/list_of_lists.txt from the public source tables.

One chemical per line, three TAB-separated fields: CAS number as printed, the
flag ("T" exactly for an Extremely Hazardous Substance of 40 CFR 355, "F" for
every other listed chemical) and the name. An EHS substance appears once, under
its name in 40 CFR 355; its other names in the CERCLA and CAA 112(r) tables are
left out. The first line is the header, whose
first field is "cas".

Usage: make_list_of_lists.py SOURCE_DATA_DIR OUTPUT_FILE
  SOURCE_DATA_DIR holds ehs_list.tsv and listed_chemicals.tsv (see resources/README.md).
"""
import csv
import sys


def read_tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def letters_and_digits(text):
    return "".join(c.lower() for c in text if c.isascii() and c.isalnum())


def chemical_key(cas, name):
    # The key the server files chemicals under: CAS and name reduced to their
    # lower-case ASCII letters and digits. Rows with the same key would
    # overwrite each other's flag, so the file carries each key once.
    if "organorhodium complex" in name.lower():
        name = "Organorhodium Complex"
    return letters_and_digits(cas) + "+" + letters_and_digits(name)


def clean(field):
    # No field may hold a TAB or a line end; the sources have none, this keeps it so.
    return " ".join(field.replace("\t", " ").split())


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    ehs = read_tsv(source + "/ehs_list.tsv")
    listed = read_tsv(source + "/listed_chemicals.tsv")

    rows = []
    seen = set()
    ehs_cas = {letters_and_digits(row["cas"]) for row in ehs if row["cas"]}
    for flag, table in (("T", ehs), ("F", listed)):
        for row in table:
            cas, name = clean(row["cas"]), clean(row["name"])
            key = chemical_key(cas, name)
            if key in seen:
                continue  # an EHS row already stands for it (EHS rows come first)
            if flag == "F" and letters_and_digits(cas) in ehs_cas:
                # Another name of an EHS substance (Hydrogen cyanide for Hydrocyanic
                # Acid). Flagged "F" it would tell a correct EHS answer to be false,
                # and "T" would be wrong where the EHS entry is qualified (Hydrogen
                # Chloride (gas only) and Hydrochloric acid), so the EHS row alone
                # stands for the CAS number.
                continue
            if not cas and not name.startswith("Organorhodium Complex"):
                continue  # the server skips rows without a CAS number, so do not ship them
            seen.add(key)
            rows.append((cas, flag, name))

    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("cas\tehs\tname\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    ehs_count = sum(1 for r in rows if r[1] == "T")
    print(f"{output}: {len(rows)} chemicals, {ehs_count} flagged EHS")


if __name__ == "__main__":
    main()
