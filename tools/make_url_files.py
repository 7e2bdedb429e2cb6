#!/usr/bin/env python3
"""make_url_files.py: writes resources/urls.txt and resources/helpUrls.txt.

The user interface names no URL identifiers yet, so both files hold only the
comment lines that describe their format. Add entries by hand below the
comments (an identifier line, then the URL line) or extend ENTRIES here.

Usage: make_url_files.py RESOURCES_DIR
"""
import sys

HEADER = {
    "urls.txt": "the external web pages the user interface opens",
    "helpUrls.txt": "the help pages the user interface opens",
}
PREFIX = {"urls.txt": "URL_ID_", "helpUrls.txt": "HELP_URL_ID_"}

# (identifier, URL) pairs per file; none are defined yet.
ENTRIES = {"urls.txt": [], "helpUrls.txt": []}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, what in HEADER.items():
        lines = [
            f"// {name}: {what}.",
            "// Format: blank lines and lines beginning with // are ignored. A line",
            f"// beginning with {PREFIX[name]} names the URL on the next line that is",
            "// neither blank nor a comment (URL_ID_ and HELP_URL_ID_ work in both files).",
            "// No identifiers are defined in this release.",
        ]
        for identifier, url in ENTRIES[name]:
            lines += ["", identifier, url]
        with open(f"{sys.argv[1]}/{name}", "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        print(f"{sys.argv[1]}/{name}: {len(ENTRIES[name])} URLs")


if __name__ == "__main__":
    main()
