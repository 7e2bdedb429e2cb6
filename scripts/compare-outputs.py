#!/usr/bin/env python3
# compare-outputs.py
#
# Checks that two builds of the server write the same files from the same
# data: a change meant to leave every export as it was (a rework of how the
# database is read) is run against the build before it.
#
#   scripts/compare-outputs.py OLD_BUILD NEW_BUILD [--keep] [--data-folder=FOLDER] [--only=NAME,...]
#
# OLD_BUILD and NEW_BUILD are build folders (each with bundle/Contents/MacOS/
# invora-server). One data folder is made: data.db3 with the server's own
# schema (written by OLD_BUILD's server as it starts on an empty folder), then
# filled here with awkward text (quotes, ampersands, < and >, non-ASCII Latin
# letters, line breaks, long, empty and NULL values) over several states:
# facilities with phones, facility ids, state fields and attachments (real
# files, one missing), chemicals with storage locations, mixture components
# and state fields, contacts with phones and links. With --data-folder the
# data folder is a copy of FOLDER instead (its data.db3 and attachments), for
# a database larger than this one, such as the benchmarks' (written by
# build/bench/generate_database). Each build's server starts
# on a copy of that folder and writes every kind of file it writes: the
# submission archive, the XML archive with and without attachments and as
# the chemicals' and the contacts' lists export it, a grouped XML export, the CSV set of each module and those of the facilities and the
# chemicals grouped, the three PDF reports and those of the facilities and
# the chemicals grouped, and the KML map (without and with chemicals). The
# two output folders are then compared:
# the same file names; zip archives entry by entry in entry order (name,
# sizes, CRC, compression and the unpacked bytes; not the archive's own
# bytes, whose DOS times differ between runs), every other file byte for
# byte. --only writes only the named files of REQUESTS (e.g.
# --only=pdf-chemicals). An export that answers an error writes "error.txt" into its folder
# with the reply instead, which then differs from the other build's file.
# Exit status 0 when every file is the same. The PDF reports print the
# day they were made, so a comparison must not run across midnight; run it
# with the same build twice to see that nothing else differs between runs.
import json
import os
import random
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request
import zipfile

DATA_FOLDER = "Invora 2024 Data"

# A point inside a real county of each state, so the map has placemarks.
STATES = [
    ("TX", "Travis", 30.2672, -97.7431),
    ("NH", "Merrimack", 43.2081, -71.5376),
    ("IA", "Polk", 41.5868, -93.6250),
    ("CO", "Denver", 39.7392, -104.9903),
    ("UT", "Salt Lake", 40.7608, -111.8910),
    ("AK", "Anchorage Municipality", 61.2181, -149.9003),
]

LONG_TEXT = " ".join(["Long value with & < > \" ' é ñ ü, line"] * 70)
AWKWARD = [
    'Plant "A" & Sons <West>',
    "O'Brien's Depot",
    "Café Müller, Ñandú & Øresund Façade",
    "Line one\nLine two\r\nLine three",
    "<tag attr=\"x\">&amp; &lt; &#39;</tag>",
    "  leading and trailing spaces  ",
    "Tab\there, semicolon; comma, pipe |",
    LONG_TEXT,
    "",
    None,
]

CONTACT_TYPES = ["Emergency Contact", "Owner / Operator", "Fac. Emergency Coordinator", "Billing", "Other",
                 "Parent Company", "Tier II Information Contact"]
STORAGE_TYPES = ["Above ground tank", "Below ground tank", "Bag", "Box", "Cylinder", "Drum", "Other"]
PRESSURES = ["Ambient pressure", "Greater than ambient pressure", "Less than ambient pressure"]
TEMPERATURES = ["Ambient temperature", "Greater than ambient temperature", "Less than ambient temperature"]
CAS = ["7732-18-5", "7664-93-9", "67-64-1", "1310-73-2", "7647-01-0", "", None]
HAZARDS = ["hazardExplosive", "hazardFlammable", "hazardOxidizer", "hazardSelfReactive",
           "hazardPyrophoricLiquidSolid", "hazardPyrophoricGas", "hazardSelfHeating", "hazardOrganicPeroxide",
           "hazardCorrosiveToMetal", "hazardGasUnderPressure", "hazardContactWithWaterEmitsFlammableGas",
           "hazardCombustibleDust", "hazardAcuteToxicity", "hazardSkinCorrosionOrIrritation",
           "hazardSeriousEyeDamageOrIrritation", "hazardRespiratoryOrSkinSensitization",
           "hazardGermCellMutagenicity", "hazardCarcinogenicity", "hazardReproductiveToxicity",
           "hazardSpecificTargetOrganToxicity", "hazardAspiration", "hazardSimpleAsphyxiant",
           "hazardNotOtherwiseClassified"]

FACILITIES = 230  # more than two export batches of 100
CONTACTS = 120
STAMP = "2024-01-02 03:04:05.006"
MODIFIED = "2024-03-04 05:06:07"


def Awkward(rng, base=""):
    value = rng.choice(AWKWARD)
    if value is None or not base:
        return value
    return base + " " + value


def Insert(db, table, row):
    columns = ", ".join(row)
    marks = ", ".join("?" for _ in row)
    db.execute(f"INSERT INTO {table} ({columns}) VALUES ({marks})", list(row.values()))


def StateFields(rng, parent, state):
    row = {"importDateTime": STAMP, "parentRecordId": parent, "state": state}
    for i in range(1, 11):
        row[f"text{i:02d}"] = Awkward(rng, f"Text {i}")
        row[f"bool{i:02d}"] = rng.choice([0, 1, None])
        row[f"number{i:02d}"] = rng.choice([None, i, i * 1.5, 123456.75])
        row[f"date{i:02d}"] = rng.choice(["2024-02-29", "", None])
    return row


def FillDatabase(path, dataFolder):
    rng = random.Random(20240101)
    db = sqlite3.connect(path)
    db.execute("BEGIN")
    contactIds = []
    for c in range(CONTACTS):
        cid = f"CON-{c:04d}" if c != 7 else "CON-O'Neil & Co"
        contactIds.append(cid)
        state = STATES[c % len(STATES)][0]
        types = rng.sample(CONTACT_TYPES, rng.randint(0, 3))
        Insert(db, "Contacts", {
            "importDateTime": STAMP, "validationFlags": rng.choice([0, 4, 1024]), "recordId": cid,
            "firstName": Awkward(rng, "Ann"), "lastName": Awkward(rng, f"Lee{c}"), "title": Awkward(rng, "Manager"),
            "email": rng.choice([f"ann{c}@example.com", "o'brien&co@example.com", "", None]),
            "mailingAddressStreet": Awkward(rng, f"{c} Side Street"), "mailingAddressCity": Awkward(rng, "Springfield"),
            "mailingAddressState": state, "mailingAddressZipcode": rng.choice(["12345", "12345-6789", "", None]),
            "mailingAddressCountry": rng.choice(["USA", "Canada", "", None]),
            "contactTypes": "".join("|" + t + "|" for t in types),
            "parentCompanyDunAndBradstreet": rng.choice(["123456789", "", None]), "lastModified": MODIFIED,
        })
        for p in range(rng.randint(0, 3)):
            Insert(db, "Phones", {
                "importDateTime": STAMP, "parentRecordId": cid, "recordId": f"{cid}-phone{p}",
                "phoneNumber": rng.choice(["555-0100", "(555) 010-0101 ext. 7", "+1 555 0102", "", None]),
                "phoneType": rng.choice(["24-Hour", "Business", "Emergency", "Home", "Mobile", "", None]),
                "lastModified": MODIFIED,
            })
    for f in range(FACILITIES):
        fid = f"FAC-{f:04d}" if f != 11 else "FAC-Ça&Va"
        state, county, latitude, longitude = STATES[f % len(STATES)]
        Insert(db, "Facilities", {
            "importDateTime": STAMP, "validationFlags": rng.choice([0, 4, 1024, 1028]), "recordId": fid,
            "facilityName": Awkward(rng, f"Facility {f}"), "streetAddressStreet": Awkward(rng, f"{f} Main Street"),
            "streetAddressCity": Awkward(rng, "Springfield"), "streetAddressState": state,
            "streetAddressZipcode": rng.choice(["12345", "12345-6789", "", None]),
            "mailingAddressStreet": Awkward(rng, "PO Box 1"), "mailingAddressCity": Awkward(rng, "Shelbyville"),
            "mailingAddressState": rng.choice([state, "", None]),
            "mailingAddressZipcode": rng.choice(["54321", "", None]),
            "mailingAddressCountry": rng.choice(["USA", "", None]), "county": county,
            "fireDistrict": Awkward(rng, "District 9"),
            "latitude": None if f % 13 == 5 else latitude + rng.uniform(-0.05, 0.05),
            "longitude": None if f % 13 == 5 else longitude + rng.uniform(-0.05, 0.05),
            "department": Awkward(rng, "Dept."), "notes": Awkward(rng, "Notes"),
            "nameAndTitleOfCertifier": Awkward(rng, "Ann Lee, Manager"),
            "dateSigned": rng.choice(["2024-02-01", "", None]), "feesTotal": rng.choice([None, 0, 125.5, 1000]),
            "maxNumOccupants": rng.choice([None, 0, 10, 250]), "sitePlanAttached": rng.choice([0, 1, None]),
            "siteCoordAbbrevAttached": rng.choice([0, 1, None]), "dikeDescriptionAttached": rng.choice([0, 1, None]),
            "facilityInfoSameAsLastYear": rng.choice([0, 1, None]), "manned": rng.choice([0, 1, None]),
            "subjectToChemAccidentPrevention": rng.choice([0, 1, None]),
            "subjectToEmergencyPlanning302": rng.choice([0, 1, None]), "lastModified": MODIFIED,
        })
        for p in range(rng.randint(0, 2)):
            Insert(db, "Phones", {
                "importDateTime": STAMP, "parentRecordId": fid, "recordId": f"{fid}-phone{p}",
                "phoneNumber": rng.choice(["555-0199", "(555) 010-0198", ""]),
                "phoneType": rng.choice(["24-Hour", "Business"]), "lastModified": MODIFIED,
            })
        for i in range(rng.randint(0, 3)):
            Insert(db, "FacilityIds", {
                "importDateTime": STAMP, "parentRecordId": fid, "recordId": f"{fid}-id{i}",
                "type": rng.choice(["State ID", "Dun & Bradstreet", "Other", "EPA Facility ID", ""]),
                "id": rng.choice([f"ID-{f}-{i}", "12345 & <6>", "ÀÉÎ-9", "", None]),
                "description": Awkward(rng, "Identifier"), "lastModified": MODIFIED,
            })
        if f % 4 == 0:
            Insert(db, "StateFieldsFacilities", StateFields(rng, fid, state))
        for a in range(rng.randint(0, 2) if f % 3 == 0 else 0):
            name = rng.choice(["site plan & map.pdf", "Dïke déscription.txt", "O'Brien <draft>.txt",
                               f"plan {a}.pdf"])
            Insert(db, "Attachments", {
                "importDateTime": STAMP, "parentRecordId": fid, "recordId": f"{fid}-att{a}", "fileName": name,
            })
            # One attachment file is missing: the archive notes it.
            if f != 3:
                folder = os.path.join(dataFolder, "attachments", fid)
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, name), "wb") as out:
                    out.write((f"{fid} {name}\n" * (1 + f % 50)).encode() + bytes(range(256)))
        for c in range(rng.randint(0, 6)):
            cid = f"{fid}-chem{c}"
            mixture = rng.random() < 0.3
            chemical = {
                "importDateTime": STAMP, "validationFlags": rng.choice([0, 4, 1024]), "parentRecordId": fid,
                "recordId": cid, "chemName": Awkward(rng, rng.choice(["Water", "Sulfuric acid", "Acétone"])),
                "casNumber": rng.choice(CAS), "ehs": rng.choice([0, 1, None]), "pure": 0 if mixture else 1,
                "mixture": 1 if mixture else 0, "solid": rng.choice([0, 1]), "liquid": rng.choice([0, 1]),
                "gas": rng.choice([0, 1]), "sameAsLastYear": rng.choice([0, 1, None]),
                "belowReportingThresholds": rng.choice([0, 0, 1]),
                "confidentialStorageLocs": rng.choice([0, 0, 1]), "tradeSecret": rng.choice([0, 0, 1]),
                "aveAmount": rng.choice([None, 12.5, 500, 123456.789]),
                "aveAmountCode": rng.choice(["01", "03", "07", "", None]),
                "maxAmount": rng.choice([None, 25, 1000, 9999999.5]),
                "maxAmountCode": rng.choice(["02", "04", "13", "", None]),
                "maxAmtLargestContainer": rng.choice([None, 55, 500.25]),
                "daysOnSite": rng.choice([None, 1, 365]), "lastModified": MODIFIED,
            }
            for hazard in HAZARDS:
                chemical[hazard] = rng.choice([0, 0, 1, None])
            Insert(db, "Chemicals", chemical)
            for s in range(rng.randint(0, 3)):
                Insert(db, "StorageLocations", {
                    "importDateTime": STAMP, "parentRecordId": cid, "recordId": f"{cid}-loc{s}",
                    "locationDescription": Awkward(rng, f"Tank farm {s}"),
                    "storageType": rng.choice(STORAGE_TYPES), "pressure": rng.choice(PRESSURES),
                    "temperature": rng.choice(TEMPERATURES), "amountUnits": rng.choice(["pounds", "gallons", "", None]),
                    "amount": rng.choice([None, 10, 2.5]), "lastModified": MODIFIED,
                })
            for m in range(rng.randint(1, 3) if mixture else 0):
                Insert(db, "MixtureComponents", {
                    "importDateTime": STAMP, "parentRecordId": cid, "recordId": f"{cid}-part{m}",
                    "componentName": Awkward(rng, f"Part {m}"), "casNumber": rng.choice(CAS),
                    "ehs": rng.choice([0, 1, None]), "maxAmountCode": rng.choice(["03", "", None]),
                    "componentPercentageWeightOrVolume": rng.choice(["Weight", "Volume", "", None]),
                    "componentPercentagePercentage": rng.choice([None, 12.5, 100]),
                })
            if c % 2 == 0:
                Insert(db, "StateFieldsChemicals", StateFields(rng, cid, state))
        for contact in rng.sample(contactIds, rng.randint(0, 3)):
            Insert(db, "ContactLinks", {
                "importDateTime": STAMP, "linkId": f"{contact}->{fid}", "contactRecordId": contact,
                "facilityRecordId": fid,
            })
    db.execute("COMMIT")
    db.close()


def FreePort():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Server:
    """One build's server, started on the data folder under root."""

    def __init__(self, build, root):
        self.binary = os.path.join(build, "bundle", "Contents", "MacOS", "invora-server")
        self.root = root
        self.folder = os.path.join(root, DATA_FOLDER)
        self.serial = 0
        self.process = None

    def Start(self):
        self.port = FreePort()
        with open(os.path.join(self.folder, "port.txt"), "w") as out:
            out.write(f"{self.port}\n")
        environment = dict(os.environ, INVORA_SHARED_FOLDER=self.root)
        self.console = os.path.join(self.root, "console.txt")
        with open(self.console, "wb") as console:
            self.process = subprocess.Popen([self.binary], env=environment, stdout=console, stderr=subprocess.STDOUT)
        listening = f"Listening on port {self.port}."
        deadline = time.time() + 60
        while time.time() < deadline:
            if self.process.poll() is not None:
                break
            with open(self.console, encoding="utf-8", errors="replace") as console:
                text = console.read()
            if listening in text and "capturing output" in text:
                return
            time.sleep(0.05)
        raise RuntimeError(f"{self.binary} did not start; see {self.console}")

    def Stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def Ajax(self, operation, body):
        self.serial += 1
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/ajax/{operation}/{self.serial}",
                                         data=json.dumps(body).encode(), method="POST")
        with urllib.request.urlopen(request, timeout=900) as reply:
            return json.loads(reply.read().decode())


def ExportBody(path, fileType, module, groupModule="", groupField="", attachments=True, kmlChemicals=False):
    return {"filePath": path, "fileType": fileType, "exportModule": module, "selectionType": "all",
            "detailRecordId": "", "includeAttachments": attachments, "sortByModule": "", "sortByField": "",
            "groupByModule": groupModule, "groupByField": groupField, "kmlIncludeChemicals": kmlChemicals,
            "kmlComment": "Made by compare-outputs & <checked>"}


# Each file (or set of files) the server writes: a folder of its own, the
# operation, its body given the folder, and the action that says it worked.
REQUESTS = [
    ("submission", "WriteSubmissionFile",
     lambda d: {"filePath": f"{d}/Tier2 submission & <all>.zip", "selectionType": "all", "detailRecordId": "",
                "groupByField": ""}, "wrote-submission-file"),
    ("xml-with-attachments", "ExportFile", lambda d: ExportBody(f"{d}/Export.zip", "xml", "facilities"),
     "exported-file"),
    ("xml-without-attachments", "ExportFile",
     lambda d: ExportBody(f"{d}/Export.zip", "xml", "facilities", attachments=False), "exported-file"),
    ("xml-grouped-by-state", "ExportFile",
     lambda d: ExportBody(f"{d}/Export.zip", "xml", "facilities", "facilities", "streetAddressState"),
     "exported-file"),
    ("xml-grouped-by-confidential", "ExportFile",
     lambda d: ExportBody(f"{d}/Export.zip", "xml", "facilities", "chemicals", "confidentialStorageLocs"),
     "exported-file"),
    ("xml-chemicals", "ExportFile", lambda d: ExportBody(f"{d}/Export.zip", "xml", "chemicals"), "exported-file"),
    ("xml-contacts", "ExportFile", lambda d: ExportBody(f"{d}/Export.zip", "xml", "contacts"), "exported-file"),
    ("csv-facilities", "ExportFile", lambda d: ExportBody(f"{d}/Export.zip", "csv", "facilities"), "exported-file"),
    ("csv-grouped-by-state", "ExportFile",
     lambda d: ExportBody(f"{d}/Export.zip", "csv", "facilities", "facilities", "streetAddressState"),
     "exported-file"),
    ("csv-chemicals", "ExportFile", lambda d: ExportBody(f"{d}/Export.zip", "csv", "chemicals"), "exported-file"),
    ("csv-chemicals-grouped-by-state", "ExportFile",
     lambda d: ExportBody(f"{d}/Export.zip", "csv", "chemicals", "facilities", "streetAddressState"),
     "exported-file"),
    ("csv-contacts", "ExportFile", lambda d: ExportBody(f"{d}/Export.zip", "csv", "contacts"), "exported-file"),
    ("pdf-facilities", "ExportFile", lambda d: ExportBody(f"{d}/Report.pdf", "pdf", "facilities"), "exported-file"),
    ("pdf-chemicals", "ExportFile", lambda d: ExportBody(f"{d}/Report.pdf", "pdf", "chemicals"), "exported-file"),
    ("pdf-contacts", "ExportFile", lambda d: ExportBody(f"{d}/Report.pdf", "pdf", "contacts"), "exported-file"),
    ("pdf-grouped-by-state", "ExportFile",
     lambda d: ExportBody(f"{d}/Report.pdf", "pdf", "facilities", "facilities", "streetAddressState"),
     "exported-file"),
    ("pdf-chemicals-grouped-by-state", "ExportFile",
     lambda d: ExportBody(f"{d}/Report.pdf", "pdf", "chemicals", "facilities", "streetAddressState"),
     "exported-file"),
    ("kml", "ExportFile", lambda d: ExportBody(f"{d}/Map.kml", "kml", "facilities"), None),
    ("kml-with-chemicals", "ExportFile",
     lambda d: ExportBody(f"{d}/Map.kml", "kml", "facilities", kmlChemicals=True), None),
]


def WriteOutputs(server, out, only):
    for name, operation, body, expected in REQUESTS:
        if only and name not in only:
            continue
        folder = os.path.join(out, name)
        os.makedirs(folder)
        actions = server.Ajax(operation, body(folder))
        names = [action.get("action") for action in actions]
        if "show-error" in names or (expected and expected not in names):
            with open(os.path.join(folder, "error.txt"), "w") as error:
                error.write(json.dumps(actions) + "\n")
            print(f"{name}: {json.dumps(actions)[:300]}", file=sys.stderr)


def Files(folder):
    found = []
    for directory, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(directory, name), folder))
    return sorted(found)


def Read(path):
    with open(path, "rb") as file:
        return file.read()


def CompareZips(old, new):
    """The first difference between the archives' entries, or None."""
    with zipfile.ZipFile(old) as a, zipfile.ZipFile(new) as b:
        listA, listB = a.infolist(), b.infolist()
        describe = lambda i: (i.filename, i.file_size, i.compress_size, i.CRC, i.compress_type)
        if [describe(i) for i in listA] != [describe(i) for i in listB]:
            return "entries differ:\n  old " + repr([describe(i) for i in listA]) + "\n  new " + \
                repr([describe(i) for i in listB])
        for i, j in zip(listA, listB):
            if a.read(i) != b.read(j):
                return f"entry {i.filename} differs"
    return None


def Compare(oldOut, newOut):
    oldFiles, newFiles = Files(oldOut), Files(newOut)
    failures = 0
    if oldFiles != newFiles:
        print("the file names differ:\n  old " + repr(oldFiles) + "\n  new " + repr(newFiles))
        failures += 1
    for name in sorted(set(oldFiles) & set(newFiles)):
        old, new = os.path.join(oldOut, name), os.path.join(newOut, name)
        if zipfile.is_zipfile(old) and zipfile.is_zipfile(new):
            difference = CompareZips(old, new)
            with zipfile.ZipFile(old) as archive:
                kind = f"zip, {len(archive.infolist())} entries"
        else:
            difference = None if Read(old) == Read(new) else "bytes differ"
            kind = "bytes"
        size = os.path.getsize(old)
        print(f"{'same' if difference is None else 'DIFFERENT'}  {name}  ({kind}, {size} bytes)")
        if difference:
            print("  " + difference)
            failures += 1
    return failures


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    given = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--data-folder=")]
    only = {n for a in sys.argv[1:] if a.startswith("--only=") for n in a.split("=", 1)[1].split(",")}
    unknown = only - {request[0] for request in REQUESTS}
    if len(arguments) != 2 or unknown:
        print("usage: compare-outputs.py OLD_BUILD NEW_BUILD [--keep] [--data-folder=FOLDER] [--only=NAME,...]",
              file=sys.stderr)
        return 2
    builds = [os.path.abspath(a) for a in arguments]
    work = tempfile.mkdtemp(prefix="compare-outputs-")
    servers = []
    try:
        # The schema is the server's own: it makes data.db3 as it starts.
        seedRoot = os.path.join(work, "seed")
        seedFolder = os.path.join(seedRoot, DATA_FOLDER)
        if given:
            shutil.copytree(os.path.abspath(given[0]), seedFolder)
        else:
            shutil.copytree(os.path.join(builds[0], "bundle", "Contents", "Resources", "Data"), seedFolder)
            seeding = Server(builds[0], seedRoot)
            servers.append(seeding)
            seeding.Start()
            seeding.Stop()
            FillDatabase(os.path.join(seedFolder, "data.db3"), seedFolder)
        outs = []
        for label, build in zip(["old", "new"], builds):
            root = os.path.join(work, label)
            shutil.copytree(seedFolder, os.path.join(root, DATA_FOLDER))
            server = Server(build, root)
            servers.append(server)
            out = os.path.join(work, label + "-out")
            server.Start()
            try:
                WriteOutputs(server, out, only)
            finally:
                server.Stop()
            outs.append(out)
        print(f"old: {builds[0]}\nnew: {builds[1]}")
        failures = Compare(*outs)
        print(f"{len(Files(outs[0]))} files compared, {failures} different")
        return 0 if failures == 0 else 1
    finally:
        for server in servers:
            server.Stop()
        if "--keep" in sys.argv:
            print(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
