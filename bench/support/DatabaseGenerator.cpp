// DatabaseGenerator.cpp
//
// Fills a new main database with made-up records through the record classes'
// insert path: real states and counties from the county reference file,
// listed chemicals with valid CAS numbers, pick-list values for the menu
// fields. Identifiers are numbered, so the same size and seed give the same file.
// By default the records are consistent (amount codes that fit the amounts,
// EHS mixtures of EHS parts, certified facilities in their county, contacts
// with the phones their types need); on request they are error-heavy.
#include "support/DatabaseGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "database/Transactions.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraMixtureComponent.h"
#include "records/EpcraPhone.h"
#include "records/EpcraStorageLocation.h"
#include "util/AmountCodes.h"
#include "util/CountyData.h"
#include "util/DomainChecks.h"
#include "util/PickLists.h"
#include "util/RecordIdentifiers.h"
#include "support/BenchTiming.h"

namespace {

// The report year: it goes into every numbered identifier and picks the year whose amount-code
// ranges AmountCodeFor reads.
constexpr int kYear = 2024;
// Written as importDateTime on every record by Writer::Add, so all rows of one generated file
// share a single import stamp.
const char kStamp[] = "2024-02-03 10:11:12.000";
const char kModified[] = "2024-02-03";

// One row of the county reference file: state code, county name as the file spells it, display
// name, and the bounding box in degrees (west and east longitudes, south and north latitudes).
struct County {
    std::string state;
    std::string fullName;
    std::string name;
    double west, south, east, north;
};

// States whose own rules ask nothing beyond the federal form, so valid
// records need no state fields.
const char* const kPlainStates[] = {"AZ", "IN", "KS", "KY", "MI", "MN", "MS", "MT", "ND",
                                    "OH", "OK", "OR", "SC", "SD", "TN", "WI", "WV"};

// One list-of-lists row: CAS number, whether the list marks it EHS ("T" in the second column), and
// its name.
struct ListedChemical {
    std::string cas;
    bool ehs;
    std::string name;
};

// Resolves against the source tree, so the generator reads the same files whatever folder the
// benchmark runs from.
std::string ReferenceFile(const char* name)
{
    return std::string(INVORA_SOURCE_DIR) + "/resources/" + name;
}

// Splits each line on commas and needs at least six fields (state, county, west, south, east,
// north); shorter lines are skipped. A non-numeric coordinate makes std::stod throw, which ends
// the generation.
std::vector<County> ReadCounties()
{
    std::vector<County> counties;
    std::ifstream in(ReferenceFile("county_boundaries.txt"));
    std::string line;
    // A missing file yields no lines and so an empty list, which GenerateDatabase reports as
    // unreadable reference files.
    while (std::getline(in, line)) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            parts.push_back(line.substr(start, comma - start));
        parts.push_back(line.substr(start));
        if (parts.size() < 6)
            continue;
        County county{parts[0],
                      parts[1],
                      CountyInfo::GetCountyDisplayName(parts[0], parts[1]),
                      std::stod(parts[2]),
                      std::stod(parts[3]),
                      std::stod(parts[4]),
                      std::stod(parts[5])};
        counties.push_back(county);
    }
    return counties;
}

// The counties of the plain states whose bounding-box centre lies in the
// county itself, so a facility placed there passes the location check.
std::vector<County> CountiesHoldingTheirCentre(const std::vector<County>& counties)
{
    // A second CountyInfo is loaded here so the location check uses the real outlines, not just
    // the boxes parsed above.
    CountyInfo outlines;
    outlines.ReadCountyBoundingRectsFromPath(ReferenceFile("county_boundaries.txt"));
    std::vector<County> kept;
    for (const County& county : counties) {
        // Counties outside the plain states are dropped first, so valid facilities need no
        // state-specific fields.
        if (std::find(std::begin(kPlainStates), std::end(kPlainStates), county.state) == std::end(kPlainStates))
            continue;
        const auto state = outlines.countyBoundaries.find(county.state);
        if (state == outlines.countyBoundaries.end())
            continue;
        const auto boundary = state->second.find(county.fullName);
        // The box centre is what GenerateDatabase later stores as the facility's latitude and
        // longitude, so keeping only counties that contain it makes every valid facility's
        // location pass.
        const MyPoint centre((county.west + county.east) / 2, (county.south + county.north) / 2);
        if (boundary != state->second.end() && boundary->second.InCountyBounds(centre, outlines.countyPoints))
            kept.push_back(county);
    }
    return kept;
}

// Each data line is CAS, tab, EHS flag, tab, name. Lines with fewer than two tabs or a CAS number
// whose checksum fails are skipped, so every generated chemical carries a valid CAS number.
std::vector<ListedChemical> ReadChemicals()
{
    std::vector<ListedChemical> chemicals;
    std::ifstream in(ReferenceFile("list_of_lists.txt"));
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line)) {
        const size_t tab1 = line.find('\t');
        // When the first tab is missing, npos is carried into tab2 so the single test below
        // rejects the line.
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || !CasNumberChecksumIsCorrect(line.substr(0, tab1)))
            continue;
        chemicals.push_back(
            {line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1) == "T", line.substr(tab2 + 1)});
    }
    return chemicals;
}

// Numbered identifiers in the product's form: module code, mark, year, and
// twelve base-34 characters.
std::string NumberedId(const char* module, int number)
{
    // The four zeros plus the eight base-34 digits make up the twelve characters, and distinct
    // numbers within one module give distinct ids.
    return GetQuentaIdPrefixForModule(module) + std::to_string(kYear) + "0000" +
        GetNumAsBase34Str(static_cast<unsigned long long>(number), 8);
}

// The two-digit code of the range holding the amount in pounds, or "" when none does.
std::string AmountCodeFor(double amount)
{
    // Tries codes "01" to "13" in order and returns the first range holding the amount. A range
    // whose upper bound is not above its lower bound accepts any amount from the lower bound up,
    // so it serves as an open-ended top range.
    for (int code = 1; code <= 13; ++code) {
        const std::string text = (code < 10 ? "0" : "") + std::to_string(code);
        int lower = 0, upper = 0;
        GetAmountCodeRange(text, kYear, &lower, &upper);
        if (amount >= lower && (amount <= upper || upper <= lower))
            return text;
    }
    return "";
}

// The items must not be empty: random() % 0 is undefined. GenerateDatabase checks its county list
// for this before any pick.
template <typename T>
const T& Pick(const std::vector<T>& items, std::mt19937& random)
{
    return items[random() % items.size()];
}

// Keeps the first failure: once status leaves "ok", later Adds are skipped, so the message
// returned is the one from the first record that failed to insert.
class Writer {
public:
    explicit Writer(sqlite3* connection) : _db(connection) {}

    void Add(DatabaseRecord& record)
    {
        record.importDateTime = kStamp;
        if (status == "ok")
            status = record.AddToDatabase(_db);
    }

    // Phones hang under a facility or contact through parentRecordId; the caller supplies a phone
    // id unique across both kinds of owner.
    void AddPhone(const std::string& ownerId, const std::string& phoneId, const std::string& number,
                  const std::string& type)
    {
        EpcraPhone phone;
        phone.parentRecordId = ownerId;
        phone.recordId = phoneId;
        phone.phoneNumber = number;
        phone.phoneType = type;
        phone.lastModified = kModified;
        Add(phone);
    }

    void AddLink(const std::string& linkId, const std::string& contactId, const std::string& facilityId)
    {
        EpcraContactLink link;
        link.linkId = linkId;
        link.contactRecordId = contactId;
        link.facilityRecordId = facilityId;
        Add(link);
    }

    std::string status = "ok";

private:
    sqlite3* _db;
};

// Area code and exchange fall in 200 to 999, the line number in 1000 to 9999, so each number has
// the 3-3-4 dashed form.
std::string PhoneNumber(std::mt19937& random)
{
    return std::to_string(200 + random() % 800) + "-" + std::to_string(200 + random() % 800) + "-" +
        std::to_string(1000 + random() % 9000);
}

}  // namespace

std::string GenerateDatabase(const std::string& pathText, const GeneratedDatabaseSize& size)
{
    // The file must be new: the schema is created by opening it, and records would clash with
    // existing rows.
    if (Poco::File(pathText).exists())
        return "GenerateDatabase() the file exists already: " + pathText;
    const bool valid = !size.invalid;
    std::vector<County> counties = ReadCounties();
    if (valid)
        counties = CountiesHoldingTheirCentre(counties);
    const std::vector<ListedChemical> listed = ReadChemicals();
    std::vector<ListedChemical> notEhs;
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(notEhs),
                 [](const ListedChemical& chemical) { return !chemical.ehs; });
    // All three lists feed Pick or a modulo below, so an empty one would divide by zero.
    if (counties.empty() || listed.empty() || notEhs.empty())
        return "GenerateDatabase() unable to read the county or chemical reference files";

    Poco::Path path(pathText);
    SqliteDatabaseContainer database;
    // DisplayIndexes gives the file the server's indexes as it is filled.
    std::string status = gDB.OpenDatabase(path, &database.db, DatabaseManager::DisplayIndexes);
    if (status != "ok")
        return status;
    std::mt19937 random(size.seed);
    Writer writer(database.db);
    // Every insert below runs inside this one transaction, committed only at the end.
    DatabaseTransactionObject transaction(database.db, "GenerateDatabase()");
    if (transaction.result != "ok")
        return transaction.result;

    // At least one facility is always written, so facilityIds is never empty when chemicals and
    // contact links index into it.
    const int facilities = size.facilities > 0 ? size.facilities : 1;
    std::vector<std::string> facilityIds;
    for (int f = 0; f < facilities && writer.status == "ok"; ++f) {
        const County& county = Pick(counties, random);
        EpcraFacility facility;
        facility.recordId = NumberedId("facilities", f);
        facility.facilityName = county.name + " Plant " + std::to_string(f);
        facility.streetAddress.street = std::to_string(100 + f % 9900) + " Industrial Way";
        facility.streetAddress.city = county.name;
        facility.streetAddress.state = county.state;
        // Zip codes fall in 10000 to 99998, so every one has five digits.
        facility.streetAddress.zipcode = std::to_string(10000 + random() % 89999);
        facility.mailingAddress.street = facility.streetAddress.street;
        facility.mailingAddress.city = facility.streetAddress.city;
        facility.mailingAddress.state = facility.streetAddress.state;
        facility.mailingAddress.zipcode = facility.streetAddress.zipcode;
        facility.mailingAddress.country = "USA";
        facility.county = county.name;
        // In a valid database this centre is known to lie inside the county (see
        // CountiesHoldingTheirCentre).
        facility.latLong.latitude = (county.south + county.north) / 2;
        facility.latLong.longitude = (county.west + county.east) / 2;
        facility.maxNumOccupants = static_cast<int32_t>(5 + random() % 500);
        facility.manned = 1;
        facility.subjectToEmergencyPlanning302 = static_cast<int8_t>(random() % 2);
        facility.subjectToChemAccidentPrevention = 0;
        if (valid) {
            // Most facilities explain unclassified hazards in their notes.
            if (f % 20 != 0)
                facility.notes = "Unclassified hazards are described in the safety data sheets.";
            facility.nameAndTitleOfCertifier = "Pat Morgan, Plant Manager";
            facility.dateSigned = "2024-02-01";
        }
        facility.lastModified = kModified;
        writer.Add(facility);
        facilityIds.push_back(facility.recordId);

        writer.AddPhone(facility.recordId, NumberedId("phones", f), PhoneNumber(random), "Business");

        EpcraFacilityId identifier;
        identifier.parentRecordId = facility.recordId;
        identifier.recordId = NumberedId("facilityIds", f);
        identifier.type = "State ID";
        identifier.id = county.state + std::to_string(100000 + f);
        identifier.lastModified = kModified;
        writer.Add(identifier);
        if (valid) {
            // The same identifier object is reused, keeping its parent, and ids are banded: State
            // IDs use f, Dun & Bradstreet facilities + f, NAICS 2 * facilities + f, so none
            // collide.
            identifier.recordId = NumberedId("facilityIds", facilities + f);
            identifier.type = "Dun & Bradstreet";
            identifier.id = std::to_string(100000000 + f);
            writer.Add(identifier);
            identifier.recordId = NumberedId("facilityIds", 2 * facilities + f);
            identifier.type = "NAICS";
            identifier.id = "325180";
            writer.Add(identifier);
        }

        for (int k = 0; k < size.attachmentsPerFacility; ++k) {
            EpcraAttachment attachment;
            attachment.parentRecordId = facility.recordId;
            // f * attachmentsPerFacility + k numbers the attachments consecutively across
            // facilities without overlap.
            attachment.recordId = NumberedId("attachments", f * size.attachmentsPerFacility + k);
            attachment.fileName = "Site plan " + std::to_string(1 + k) + ".pdf";
            writer.Add(attachment);
        }
    }

    int locationNumber = 0, componentNumber = 0;
    for (int c = 0; c < size.chemicals && writer.status == "ok"; ++c) {
        // Cycles through the listed chemicals, so when more chemicals are asked for than are
        // listed, names and CAS numbers repeat under different facilities.
        const ListedChemical& chosen = listed[c % listed.size()];
        EpcraChemical chemical;
        // A facility's chemicals are entered together, so their rows (and
        // their children's) sit side by side, as in a real database.
        chemical.parentRecordId = facilityIds[static_cast<size_t>(c) * facilityIds.size() / size.chemicals];
        chemical.recordId = NumberedId("chemicals", c);
        chemical.chemName = chosen.name;
        chemical.casNumber = chosen.cas;
        chemical.ehs = chosen.ehs ? 1 : 0;
        chemical.mixture = size.mixtureComponentsPerChemical > 0;
        chemical.pure = !chemical.mixture;
        chemical.liquid = c % 3 == 0;
        chemical.solid = c % 3 == 1;
        chemical.gas = c % 3 == 2;
        // Each chemical gets exactly one hazard, cycling through all kHazardCount of them.
        chemical.SetHazard(c % kHazardCount, true);
        // Amounts run from 100 to 100099 pounds. The codes drawn here are random and usually
        // wrong; only an invalid database keeps them.
        chemical.maxAmount = 100 + random() % 100000;
        chemical.maxAmountCode = "0" + std::to_string(2 + random() % 7);
        // Halving an odd maximum leaves a half pound: 199 gives 99.5, which the floor below turns
        // into 99.
        chemical.aveAmount = chemical.maxAmount / 2;
        chemical.aveAmountCode = "0" + std::to_string(1 + random() % 6);
        if (valid) {
            // Whole pounds: the ranges' bounds are whole, so 99.5 fits none.
            chemical.aveAmount = std::floor(chemical.aveAmount);
            // An amount that no range holds gets an empty code.
            chemical.maxAmountCode = AmountCodeFor(chemical.maxAmount);
            chemical.aveAmountCode = AmountCodeFor(chemical.aveAmount);
            // One chemical in 500 keeps a slip a user might leave: a missing
            // average code.
            if (c % 500 == 499)
                chemical.aveAmountCode.clear();
        }
        chemical.daysOnSite = static_cast<int32_t>(1 + random() % 365);
        chemical.maxAmtLargestContainer = 55;
        chemical.lastModified = kModified;
        writer.Add(chemical);

        for (int k = 0; k < size.storageLocationsPerChemical; ++k) {
            EpcraStorageLocation location;
            location.parentRecordId = chemical.recordId;
            // A running counter rather than c and k, so storage-location ids stay consecutive
            // whatever the per-chemical count.
            location.recordId = NumberedId("storageLocations", locationNumber++);
            location.locationDescription =
                "Building " + std::to_string(1 + k) + ", bay " + std::to_string(1 + random() % 40);
            location.storageType = Pick(StandardMenuItems::StorageType, random);
            location.pressure = Pick(StandardMenuItems::Pressure, random);
            location.temperature = Pick(StandardMenuItems::Temperature, random);
            location.amount.unit = Pick(StandardMenuItems::AmountUnits, random);
            location.amount.amount = 1 + random() % 5000;
            location.lastModified = kModified;
            writer.Add(location);
        }
        for (int k = 0; k < size.mixtureComponentsPerChemical; ++k) {
            // A valid EHS mixture holds the EHS chemical itself; any other
            // mixture holds parts that are not EHS.
            const ListedChemical& part = !valid ? listed[(c * 7 + k + 1) % listed.size()]
                : chosen.ehs                    ? chosen
                                                : notEhs[(c * 7 + k + 1) % notEhs.size()];
            EpcraMixtureComponent component;
            component.parentRecordId = chemical.recordId;
            component.recordId = NumberedId("mixtureComponents", componentNumber++);
            component.componentName = part.name;
            component.casNumber = part.cas;
            component.ehs = part.ehs ? 1 : 0;
            // The component reports the same amount code as its chemical, valid or not.
            component.maxAmountCode = chemical.maxAmountCode;
            component.componentPercentage.weightOrVolume = Pick(StandardMenuItems::WeightOrVolume, random);
            component.componentPercentage.componentPercentage = 1 + random() % 60;
            component.lastModified = kModified;
            writer.Add(component);
        }
    }

    static const char* kFirstNames[] = {"Maria", "James", "Ana", "Robert", "Linda", "Wei", "Omar", "Grace"};
    static const char* kLastNames[] = {"Garcia", "Smith", "Nguyen", "Johnson", "O'Brien", "Patel", "Kowalski", "Brown"};
    // Contact phone ids start at facilities, just past the facility phones written above.
    int linkNumber = 0, phoneNumber = facilities;
    for (int k = 0; k < size.contacts && writer.status == "ok"; ++k) {
        const County& county = Pick(counties, random);
        EpcraContact contact;
        contact.recordId = NumberedId("contacts", k);
        // The modulo of 8 matches the eight names in each array.
        contact.firstName = kFirstNames[random() % 8];
        contact.lastName = kLastNames[random() % 8];
        contact.title = k % 2 ? "Plant Manager" : "EHS Coordinator";
        contact.email = "contact" + std::to_string(k) + "@example.com";
        contact.mailingAddress.street = std::to_string(1 + k % 999) + " Main Street";
        contact.mailingAddress.city = county.name;
        contact.mailingAddress.state = county.state;
        contact.mailingAddress.zipcode = std::to_string(10000 + random() % 89999);
        contact.mailingAddress.country = "USA";
        contact.contactTypes = {Pick(StandardMenuItems::ContactType, random)};
        // In an invalid database every third contact also gets the emergency role; a valid one has
        // its whole list replaced just below.
        if (k % 3 == 0)
            contact.contactTypes.push_back("Emergency Contact");
        // Every facility links at least one contact who covers the roles it must fill.
        if (valid)
            contact.contactTypes = {"Owner / Operator", "Tier II Information Contact", "Emergency Contact",
                                    "Fac. Emergency Coordinator"};
        // Duplicates are removed before the insert, as the server would do.
        contact.RemoveDuplicateContactTypes();
        contact.lastModified = kModified;
        writer.Add(contact);

        // The number is drawn before the type: the same seed gives the same file.
        const std::string number = PhoneNumber(random);
        writer.AddPhone(contact.recordId, NumberedId("phones", phoneNumber++), number,
                        valid ? "24-hour" : Pick(StandardMenuItems::PhoneType, random));
        if (valid)
            writer.AddPhone(contact.recordId, NumberedId("phones", phoneNumber++), PhoneNumber(random), "Work");

        // Even k links one facility, odd k two. With 10 facilities and k = 3, the links go to
        // facility 3 and facility (3 + 7919) % 10 = 2. With a single facility, both links of an
        // odd k name the same facility.
        for (int l = 0; l < 1 + k % 2; ++l)
            writer.AddLink(NumberedId("contactLinks", linkNumber++), contact.recordId,
                           facilityIds[(k + l * 7919) % facilityIds.size()]);
    }
    // Written after the other contacts so their numbering and random draws do not depend on this
    // option.
    if (size.sharedContact && writer.status == "ok") {
        EpcraContact contact;
        contact.recordId = SharedContactId();
        contact.firstName = "Shared";
        contact.lastName = "Regional Coordinator";
        contact.title = "Environmental Manager";
        contact.email = "coordinator@example.com";
        contact.mailingAddress.street = "1 Corporate Plaza";
        contact.mailingAddress.city = "Dallas";
        contact.mailingAddress.state = "TX";
        contact.mailingAddress.zipcode = "75201";
        contact.mailingAddress.country = "USA";
        contact.contactTypes = {"Owner / Operator", "Tier II Information Contact", "Emergency Contact",
                                "Fac. Emergency Coordinator"};
        contact.lastModified = kModified;
        writer.Add(contact);
        writer.AddPhone(contact.recordId, NumberedId("phones", phoneNumber++), PhoneNumber(random), "24-hour");
        // linkNumber and phoneNumber continue from the loop above, so these ids never repeat
        // earlier ones.
        for (size_t f = 0; f < facilityIds.size() && writer.status == "ok"; ++f)
            writer.AddLink(NumberedId("contactLinks", linkNumber++), contact.recordId, facilityIds[f]);
    }
    // On a failed insert the transaction is never committed and the first failure's message is
    // returned.
    if (writer.status != "ok")
        return writer.status;
    // The commit result is the function's result, "ok" on success.
    return transaction.Commit();
}

std::string SharedContactId()
{
    // Numbered past any contact count a benchmark asks for.
    return NumberedId("contacts", 99999999);
}

std::string GenerateDatabaseInFolder(const std::string& folder, const GeneratedDatabaseSize& size)
{
    Poco::Path path(folder);
    // makeDirectory makes the path name a folder, so setFileName below adds data.db3 inside it
    // rather than replacing the last part.
    path.makeDirectory();
    try {
        // createDirectories throws when the folder cannot be made; the catch turns that into a
        // status message.
        Poco::File(path).createDirectories();
    } catch (...) {
        return "GenerateDatabaseInFolder() unable to create the folder " + folder;
    }
    path.setFileName("data.db3");
    return GenerateDatabase(path.toString(), size);
}

std::string GenerateAndOpenDatabase(const std::string& folder, const GeneratedDatabaseSize& size,
                                    DatabaseManager::IndexingOption indexes)
{
    std::string status;
    // The time covers creating the folder, building the schema and every insert, but not the open
    // below.
    const double seconds = Seconds([&] { status = GenerateDatabaseInFolder(folder, size); });
    if (status != "ok")
        return status;
    // The counts printed are the requested sizes; the shared contact, when asked for, is not
    // counted.
    std::printf("generated %d facilities, %d chemicals, %d contacts in %.1f s\n", size.facilities, size.chemicals,
                size.contacts, seconds);
    Poco::Path path(Poco::Path(folder).makeDirectory(), "data.db3");
    // Opens the finished file again as the server's main connection, this time with the indexes
    // the benchmark asks for.
    return gDB.OpenDatabase(path, &gDB.db, indexes);
}
