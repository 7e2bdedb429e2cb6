#!/usr/bin/env python3
"""make_county_files.py: builds resources/county_boundaries.txt and county_points.bin.

Reads the Census county outlines of the npm package us-atlas 3.0.1
(counties-10m.json, TopoJSON in longitude/latitude) and the full county names
and state codes of the source data folder, and writes:

county_points.bin: every county's outline, one run after another, as points of
  two little-endian signed 32-bit integers (longitude, then latitude) in
  millionths of a degree. A county made of several rings (islands, detached
  parts, holes) has a (0, 0) point after each ring, the last one included: the
  server's even-odd test closes the whole run as one ring, and ending the run
  on the same (0, 0) joint makes every connecting edge run out and back along
  the same line, so those edges cancel and only the real rings count.
county_boundaries.txt: one county a line,
  <state>,<full name>,<west>,<south>,<east>,<north>,<start>,<count>
  with the bounding box of the county's points (joints left out) and its run
  in the points file, counted in points, joints included.

Longitudes above 170 (the Aleutians west of the antimeridian) are stored less
360, as the server lowers a facility's longitude above 170 the same way.

Usage: make_county_files.py COUNTIES_10M_JSON SOURCE_DATA_DIR OUTPUT_DIR
"""
import csv
import json
import struct
import sys


def read_tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def decode_arcs(topology):
    """Every arc as a list of (longitude, latitude) in millionths of a degree."""
    scale_x, scale_y = topology["transform"]["scale"]
    translate_x, translate_y = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            lon = x * scale_x + translate_x
            lat = y * scale_y + translate_y
            if lon > 170.0:
                lon -= 360.0
            points.append((round(lon * 1e6), round(lat * 1e6)))
        arcs.append(points)
    return arcs


def ring_points(ring, arcs):
    """A ring given as arc indexes: ~i is arc i reversed; joined arcs share an end point."""
    points = []
    for index in ring:
        arc = arcs[index] if index >= 0 else arcs[~index][::-1]
        points.extend(arc if not points else arc[1:])
    return points


def county_rings(geometry):
    if geometry["type"] == "Polygon":
        return list(geometry["arcs"])
    if geometry["type"] == "MultiPolygon":
        return [ring for polygon in geometry["arcs"] for ring in polygon]
    raise ValueError(f"unexpected geometry type {geometry['type']} for {geometry.get('id')}")


def degrees_text(micro):
    sign = "-" if micro < 0 else ""
    micro = abs(micro)
    return f"{sign}{micro // 1000000}.{micro % 1000000:06d}"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    atlas_path, source, output = sys.argv[1:]
    with open(atlas_path, encoding="utf-8") as f:
        topology = json.load(f)
    states = {row["state_fips"]: row["postal"] for row in read_tsv(source + "/state_fips.tsv")}
    names = {row["fips"]: row for row in read_tsv(source + "/county_full_names.tsv")}
    arcs = decode_arcs(topology)

    counties = []
    for geometry in topology["objects"]["counties"]["geometries"]:
        fips = geometry["id"]
        row = names.get(fips)
        if row is None:
            sys.exit(f"no full name for county {fips}")
        postal = states[fips[:2]]
        if row["state"] != postal:
            sys.exit(f"state of {fips} differs: {row['state']} and {postal}")
        full_name = row["full_name"]
        if "," in full_name or not full_name.strip():
            sys.exit(f"full name of {fips} cannot stand in the file: {full_name!r}")
        rings = [ring_points(ring, arcs) for ring in county_rings(geometry)]
        rings = [ring for ring in rings if len(ring) >= 3]
        if not rings:
            sys.exit(f"county {fips} has no outline")
        counties.append((postal, full_name, fips, rings))

    # Ordered as the server's maps order them: state code, then full name, byte-wise.
    counties.sort(key=lambda c: (c[0].encode("utf-8"), c[1].encode("utf-8")))
    seen = set()
    run = []
    lines = []
    for postal, full_name, fips, rings in counties:
        if (postal, full_name) in seen:
            sys.exit(f"two counties named {full_name} in {postal}")
        seen.add((postal, full_name))
        start = len(run)
        for ring in rings:
            if any(p == (0, 0) for p in ring):
                sys.exit(f"county {fips} has a real point at (0, 0)")
            run.extend(ring)
            if len(rings) > 1:
                run.append((0, 0))
        real = [p for ring in rings for p in ring]
        west = min(p[0] for p in real)
        east = max(p[0] for p in real)
        south = min(p[1] for p in real)
        north = max(p[1] for p in real)
        lines.append(",".join([postal, full_name, degrees_text(west), degrees_text(south),
                               degrees_text(east), degrees_text(north), str(start), str(len(run) - start)]))

    with open(output + "/county_boundaries.txt", "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    with open(output + "/county_points.bin", "wb") as f:
        f.write(b"".join(struct.pack("<ii", x, y) for x, y in run))
    print(f"{output}: {len(lines)} counties in {len(set(c[0] for c in counties))} states, {len(run)} points")


if __name__ == "__main__":
    main()
