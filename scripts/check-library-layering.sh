#!/usr/bin/env bash
# check-library-layering.sh NM LIBRARY_DIR
#
# The lower libraries (util, records, database, validation, search) must not
# use a symbol that app, ajax, editing or import define: the frame, the
# dispatcher, editing and the import pipeline sit above them. Reads the
# static libraries' symbol tables; prints each offending symbol and fails.
set -euo pipefail
nm_tool=$1
dir=$2
lower=(util records database validation search)
upper=(app ajax editing import)

defined() { "$nm_tool" -C --defined-only -g "$dir/libinvora_$1.a" 2>/dev/null | awk 'NF >= 3 { $1 = ""; $2 = ""; print substr($0, 3) }' | sort -u; }
undefined() { "$nm_tool" -C -u "$dir/libinvora_$1.a" 2>/dev/null | awk 'NF >= 2 { $1 = ""; print substr($0, 2) }' | sort -u; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for u in "${upper[@]}"; do defined "$u"; done | sort -u > "$scratch/upper"
status=0
for l in "${lower[@]}"; do
    [ -f "$dir/libinvora_$l.a" ] || { echo "missing $dir/libinvora_$l.a"; exit 1; }
    undefined "$l" > "$scratch/uses"
    if comm -12 "$scratch/uses" "$scratch/upper" | sed "s/^/$l uses /" | grep .; then
        status=1
    fi
done
[ $status -eq 0 ] && echo "util, records, database, validation and search use nothing of app, ajax, editing or import"
exit $status
