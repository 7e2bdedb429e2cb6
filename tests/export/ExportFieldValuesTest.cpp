// ExportFieldValuesTest.cpp
//
// Every field of every record the XML submission, the CSV file set and the
// printed report write, each stored with a value no other field has, so that
// a field written twice, left out or written in another's place shows: the
// values are generated from the records' field lists (texts and numbers
// distinct, each record with one yes/no field set), exported by the built
// server and read back by Python's XML and csv modules and by poppler. The
// values whose written form differs from the stored one (yes/no texts in any
// case, amount codes at both ends of their range, renamed types, unset
// values) and the outputs of the validation flags are checked case by case.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <Poco/File.h>

#include "records/EpcraMixtureComponent.h"
#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/PdfBoxedText.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"

namespace {

// The state of every seeded facility: it has facility and chemical state
// fields, and its chemicals' first two texts are Yes/No pick lists.
const char* const kState = "CO";

// The state-field slots the file set has columns for; the records hold more.
bool SlotIsWritten(const std::string& column)
{
    const struct {
        const char* kind;
        int slots;
    } kinds[] = {{"text", 8}, {"bool", 9}, {"number", 4}, {"date", 2}};
    for (const auto& kind : kinds) {
        const size_t length = std::string(kind.kind).size();
        if (column.size() == length + 2 && column.rfind(kind.kind, 0) == 0 && std::isdigit(column[length]))
            return std::stoi(column.substr(length)) <= kind.slots;
    }
    return true;
}

// Lower-case letters and digits only: the key under which a format's name
// for a place and a column's name are compared.
std::string Key(const std::string& name)
{
    std::string key;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// "State03Text", the slot name of both formats, as the column "text03".
std::string SlotColumn(const std::string& slot)
{
    const struct {
        const char* suffix;
        const char* kind;
    } kinds[] = {{"Text", "text"}, {"Checkbox", "bool"}, {"Number", "number"}, {"Date", "date"}};
    for (const auto& kind : kinds) {
        const std::string suffix = kind.suffix;
        if (slot.size() == 7 + suffix.size() && slot.rfind("State", 0) == 0 &&
            slot.compare(7, std::string::npos, suffix) == 0)
            return kind.kind + slot.substr(5, 2);
    }
    return slot;
}

// Where a format writes a column under a name other than the column's own:
// the XML path below the record's element, the CSV header. nullptr is the
// column's own name, "" no place at all.
struct RenamedPlace {
    const char* table;
    const char* column;
    const char* xml;
    const char* csv;
};
const RenamedPlace kRenamedPlaces[] = {
    {"Facilities", "facilityName", nullptr, "Name"},
    {"Facilities", "streetAddressStreet", nullptr, "AddressStreet"},
    {"Facilities", "streetAddressCity", nullptr, "AddressCity"},
    {"Facilities", "streetAddressState", nullptr, "AddressState"},
    {"Facilities", "streetAddressZipcode", nullptr, "AddressZip"},
    {"Facilities", "mailingAddressZipcode", nullptr, "MailingAddressZip"},
    {"Facilities", "latitude", "latLong/latitude", nullptr},
    {"Facilities", "longitude", "latLong/longitude", nullptr},
    {"Facilities", "facilityInfoSameAsLastYear", nullptr, "SameAsLastYear"},
    {"Facilities", "subjectToChemAccidentPrevention", nullptr, "SubjectToAccidentPrevention"},
    {"Facilities", "subjectToEmergencyPlanning302", "subjectToEmergencyPlanning", nullptr},
    {"Facilities", "dikeDescriptionAttached", nullptr, "SafeguardsDescriptionAttached"},
    {"Facilities", "siteCoordAbbrevAttached", nullptr, "SiteCoordinateAbbreviationsAttached"},
    {"Chemicals", "chemName", nullptr, "ChemicalName"},
    {"Chemicals", "aveAmount", nullptr, "AveDailyAmount"},
    {"Chemicals", "aveAmountCode", nullptr, "AveDailyAmountCode"},
    {"Chemicals", "maxAmtLargestContainer", nullptr, "MaxAmountLargestContainer"},
    {"Chemicals", "confidentialStorageLocs", nullptr, "ConfidentialStorageLocations"},
    {"Chemicals", "hazardPyrophoricLiquidSolid", nullptr, "HazardPyrophoricLiquidOrSolid"},
    {"Chemicals", "hazardGasUnderPressure", nullptr, "HazardCompressedGas"},
    {"Chemicals", "hazardContactWithWaterEmitsFlammableGas", nullptr, "HazardWaterContactEmitsFlammableGas"},
    {"Chemicals", "hazardCarcinogenicity", nullptr, "HazardCarcinogen"},
    {"Chemicals", "hazardAspiration", nullptr, "HazardAspirationHazard"},
    {"StorageLocations", "storageType", nullptr, "Type"},
    {"StorageLocations", "locationDescription", nullptr, "Description"},
    {"StorageLocations", "amountUnits", "amount@unit", "AmountUnit"},
    {"StorageLocations", "lastModified", "", ""},
    {"MixtureComponents", "componentPercentagePercentage", "componentPercentage", "Percentage"},
    {"MixtureComponents", "componentPercentageWeightOrVolume", nullptr, "WeightOrVolume"},
    {"Contacts", "mailingAddressStreet", nullptr, "MailingAddress"},
    {"Contacts", "mailingAddressCity", nullptr, "MailingCity"},
    {"Contacts", "mailingAddressState", nullptr, "MailingState"},
    {"Contacts", "mailingAddressZipcode", nullptr, "MailingZip"},
    {"Contacts", "mailingAddressCountry", nullptr, "MailingCountry"},
    {"Phones", "lastModified", "", nullptr},
    {"FacilityIds", "lastModified", "", nullptr},
};

// One cell of an exported file: the record it belongs to, its place (the
// key of its path or header), its text.
struct Cell {
    std::string owner;
    std::string place;
    std::string value;
};

// A value the seed stored, and whether no other stored value equals it.
struct Stored {
    std::string table;
    std::string owner;
    std::string parent;
    std::string hot;  // the yes/no column set in the row
    std::string column;
    std::string value;
    bool distinct;
};

// Stores rows column by column from the records' field lists. Each text
// column holds "<row>_<column>" and each number one of its own, so no two
// fields share a value; each yes/no column is 1 only in the row that names
// it hot. Values are bound; what was stored is kept for the checks.
class FieldValueSeed {
public:
    explicit FieldValueSeed(sqlite3* db) : _db(db) {}

    // The row's values: the record id and parent, then the generated ones;
    // `fixed` overrides, std::nullopt storing NULL.
    void Row(const DatabaseRecord& prototype, const std::string& rowName, const std::string& owner,
             const std::string& parent, const std::string& hot,
             const std::map<std::string, std::optional<std::string>>& fixed = {})
    {
        const std::string table = prototype.GetTableName();
        std::vector<std::string> columns;
        std::vector<std::optional<std::string>> values;
        for (const std::string& entry : prototype.GetFieldNames()) {
            const std::string column = DatabaseRecord::ColumnNameOfField(entry);
            std::optional<std::string> value;
            bool distinct = false;
            if (column == "recordId" || column == "linkId")
                value = rowName;
            else if (column == "parentRecordId")
                value = parent;
            else if (column == "validationFlags")
                value = "0";
            else if (!SlotIsWritten(column))
                value = std::nullopt;
            else if (prototype.IsBooleanField(column))
                value = column == hot ? "1" : "0";
            else if (entry.find(" NUM") != std::string::npos)
                value = NextNumber(column), distinct = true;
            else
                value = rowName + "_" + column, distinct = true;
            const auto given = fixed.find(column);
            if (given != fixed.end())
                value = given->second, distinct = false;
            columns.push_back(column);
            values.push_back(value);
            if (value && column != "recordId" && column != "parentRecordId" && column != "linkId")
                stored.push_back({table, owner, parent, hot, column, *value, distinct});
        }
        Insert(table, columns, values);
    }

    std::vector<Stored> stored;

private:
    // Whole numbers for the columns kept as integers, a half for the rest:
    // 301, 302.5, ... above the report's page numbers and below 1,000,
    // where the report would add commas.
    std::string NextNumber(const std::string& column)
    {
        const int number = ++_numbers + 300;
        EXPECT_LT(number, 1000);
        if (column == "maxNumOccupants" || column == "daysOnSite")
            return std::to_string(number);
        return std::to_string(number) + ".5";
    }

    void Insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::optional<std::string>>& values)
    {
        std::string names, marks;
        for (const std::string& column : columns) {
            names += (names.empty() ? "" : ", ") + column;
            marks += marks.empty() ? "?" : ", ?";
        }
        const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(_db);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i])
                sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i]->c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sql << " " << sqlite3_errmsg(_db);
        sqlite3_finalize(stmt);
    }

    sqlite3* _db;
    int _numbers = 0;
};

// The yes/no columns of a record and of its state-field row, in field-list
// order: the i-th row of a kind sets the i-th of them.
std::vector<std::string> YesNoColumns(const DatabaseRecord& record, const DatabaseRecord& stateFields)
{
    std::vector<std::string> columns;
    for (const DatabaseRecord* each : {&record, &stateFields})
        for (const std::string& entry : each->GetFieldNames()) {
            const std::string column = DatabaseRecord::ColumnNameOfField(entry);
            if (each->IsBooleanField(column) && SlotIsWritten(column))
                columns.push_back(column);
        }
    return columns;
}

// The values of the chemicals' Yes/No pick lists, in turn: each spelling the
// report's boxes read as an answer, and some they do not.
const char* const kYesNoTexts[] = {"Yes", "yes", "YES", "No", "no", "NO", "y", "n", "Yes please"};

// The flags of the first four facilities: none, warnings only, errors only,
// both.
const int kFlagKinds[] = {0x0000, 0x0001, 0x0100, 0x0101};

class ExportFieldValues : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([this](sqlite3* db) { Seed(db); });
        StartServer();
    }
    void TearDown() override { server.Stop(); }

    void Seed(sqlite3* db)
    {
        FieldValueSeed seed(db);
        const EpcraFacility facility;
        const EpcraStateFieldsFacilities facilityFields;
        const EpcraChemical chemical;
        const EpcraStateFieldsChemicals chemicalFields;
        const std::vector<std::string> facilityYesNo = YesNoColumns(facility, facilityFields);
        for (size_t i = 0; i < facilityYesNo.size(); ++i) {
            const std::string id = "Fac" + std::to_string(i);
            const std::string flags = std::to_string(i < 4 ? kFlagKinds[i] : 0);
            seed.Row(facility, id, id, "", facilityYesNo[i],
                     {{"streetAddressState", kState}, {"validationFlags", flags}});
            seed.Row(facilityFields, id, id, id, facilityYesNo[i], {{"state", kState}});
            facilities.push_back(id);
        }
        const std::vector<std::string> chemicalYesNo = YesNoColumns(chemical, chemicalFields);
        for (size_t i = 0; i < chemicalYesNo.size(); ++i) {
            const std::string id = "Che" + std::to_string(i);
            const std::string yesNo = kYesNoTexts[i % std::size(kYesNoTexts)];
            const std::string noYes = kYesNoTexts[(i + 4) % std::size(kYesNoTexts)];
            seed.Row(chemical, id, id, "Fac0", chemicalYesNo[i], AmountCodesOf(i));
            seed.Row(chemicalFields, id, id, id, chemicalYesNo[i], {{"state", kState}, {"text01", yesNo},
                                                                    {"text02", noYes}});
            seed.Row(EpcraStorageLocation(), "Sto" + std::to_string(i), "Sto" + std::to_string(i), id, "");
            seed.Row(EpcraMixtureComponent(), "Mix" + std::to_string(i), "Mix" + std::to_string(i), id,
                     i == 0 ? "ehs" : "", {{"componentPercentageWeightOrVolume", WeightOrVolumeOf(i)}});
            chemicals.push_back({id, chemicalYesNo[i], yesNo, noYes});
        }
        seed.Row(EpcraFacilityId(), "Fid0", "Fid0", "Fac0", "");
        seed.Row(EpcraAttachment(), "Att0", "Att0", "Fac0", "");
        seed.Row(EpcraPhone(), "FacPhone", "FacPhone", "Fac0", "", {{"phoneType", "24-Hour"}});
        for (const char* contact : {"Con0", "Con1"}) {
            seed.Row(EpcraContact(), contact, contact, "", "",
                     {{"contactTypes", "|Owner / Operator||Emergency Contact|"}, {"mailingAddressState", "TX"}});
            const std::string phone = std::string(contact) + "Phone";
            seed.Row(EpcraPhone(), phone, phone, contact, "");
            seed.Row(EpcraContactLink(), std::string(contact) + "Link", "", contact, "",
                     {{"contactRecordId", contact}, {"facilityRecordId", "Fac0"}});
        }
        // Records whose every value is unset, and ids with the types the
        // data standard spells otherwise.
        std::map<std::string, std::optional<std::string>> unset;
        for (const DatabaseRecord* record : std::vector<const DatabaseRecord*>{&facility, &chemical})
            for (const std::string& entry : record->GetFieldNames())
                unset[DatabaseRecord::ColumnNameOfField(entry)] = std::nullopt;
        unset.erase("recordId");
        unset["streetAddressState"] = kState;
        seed.Row(facility, "FacUnset", "FacUnset", "", "", unset);
        unset.erase("parentRecordId");
        seed.Row(chemical, "CheUnset", "CheUnset", "FacUnset", "", unset);
        // The unset chemical's state fields and a component of it, every
        // value NULL: its state's check boxes and the EHS answer unanswered.
        const auto allNull = [](const DatabaseRecord& record) {
            std::map<std::string, std::optional<std::string>> values;
            for (const std::string& entry : record.GetFieldNames())
                values[DatabaseRecord::ColumnNameOfField(entry)] = std::nullopt;
            values.erase("recordId");
            values.erase("parentRecordId");
            return values;
        };
        std::map<std::string, std::optional<std::string>> unsetFields = allNull(chemicalFields);
        unsetFields["state"] = kState;
        seed.Row(chemicalFields, "CheUnset", "CheUnset", "CheUnset", "", unsetFields);
        seed.Row(EpcraMixtureComponent(), "MixUnset", "MixUnset", "CheUnset", "", allNull(EpcraMixtureComponent()));
        seed.Row(EpcraFacilityId(), "FidDuns", "FidDuns", "Fac1", "", {{"type", "dun & bradstreet"}});
        seed.Row(EpcraFacilityId(), "FidEin", "FidEin", "Fac1", "", {{"type", "ein"}});
        seed.Row(EpcraFacilityId(), "FidEinLike", "FidEinLike", "Fac1", "", {{"type", "EIN 2"}});
        seed.Row(EpcraStorageLocation(), "StoDrum", "StoDrum", "Che1", "", {{"storageType", "steel DRUM"}});
        stored = seed.stored;
    }

    // The amount codes at both ends of their range and one past each end;
    // generated codes for the rest.
    static std::map<std::string, std::optional<std::string>> AmountCodesOf(size_t chemical)
    {
        if (chemical == 0)
            return {{"maxAmountCode", "01"}, {"aveAmountCode", "13"}};
        if (chemical == 1)
            return {{"maxAmountCode", "14"}, {"aveAmountCode", "00"}};
        return {};
    }

    // Every first letter the CSV file set reads, in either case, and others.
    static std::optional<std::string> WeightOrVolumeOf(size_t component)
    {
        const char* const forms[] = {"Weight", "vOLUME", "w", "V", "percent", ""};
        return std::string(forms[component % std::size(forms)]);
    }

    std::string Export(const std::string& type, const std::string& name)
    {
        const std::string path = out + "/" + name;
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(path, type, "facilities", "all", "", "",
                                                                              false));
        EXPECT_TRUE(HasAction(actions, "exported-file")) << type << actions.GetAsJson();
        return path;
    }

    // The cells of the submission file. A record's element carries its id
    // as "recordid"; every value below it belongs to it unless a deeper
    // element with an id of its own holds it. A state field's place is its
    // slot, a hazard's value is placed under its category's column.
    std::vector<Cell> XmlCells()
    {
        const std::string xml = exportcheck::Unpacked(Export("xml", "submission.zip")) + "/epcra_tier2_data.xml";
        std::string lint;
        EXPECT_TRUE(exportcheck::XmlIsWellFormed(xml, &lint)) << lint;
        std::map<std::string, std::string> owners;  // element path -> id of its open element
        std::vector<Cell> cells;
        std::string previous;
        for (const std::string& entry : exportcheck::XmlEntries(xml)) {
            const size_t equals = entry.find('=');
            const std::string path = entry.substr(0, equals), value = entry.substr(equals + 1);
            const size_t idAt = path.rfind("@recordid");
            if (idAt != std::string::npos && idAt + 9 == path.size()) {
                owners[path.substr(0, idAt)] = value;
                previous = value;
                continue;
            }
            std::string ownerPath;
            for (const auto& owner : owners)
                if (owner.first.size() > ownerPath.size() && path.rfind(owner.first, 0) == 0 &&
                    (path[owner.first.size()] == '/' || path[owner.first.size()] == '@'))
                    ownerPath = owner.first;
            std::string place = ownerPath.empty() ? path : path.substr(ownerPath.size() + 1);
            if (place == "stateFields/stateField/data")
                place = SlotColumn(previous);
            else if (place == "hazards/hazard/value")
                place = EpcraChemical::GetHazardFieldName(EpcraChemical::GetHazardIndex(previous.c_str()));
            cells.push_back({ownerPath.empty() ? "" : owners[ownerPath], Key(place), value});
            previous = value;
        }
        return cells;
    }

    // The cells of the CSV file set, each row owned by its first column,
    // RecordId (the contact links, which have none, are left out).
    std::vector<Cell> CsvCells()
    {
        const std::string folder = exportcheck::Unpacked(Export("csv", "set.zip"));
        // One run of Python for the whole set: each start of it costs more
        // than the reading.
        const std::string script = "import csv,sys\n"
                                   "for path in sys.argv[1:]:\n"
                                   "  rows=list(csv.reader(open(path,newline='',encoding='utf-8')))\n"
                                   "  for r in rows[1:]:\n"
                                   "    for h,v in zip(rows[0],r): print(r[0]+'\\t'+h+'\\t'+v.replace('\\n',' '))\n";
        std::string files;
        for (const char* file : {"Tier2Facilities.csv", "Tier2FacilityIDs.csv", "Tier2Attachments.csv",
                                 "Tier2Contacts.csv", "Tier2Phones.csv", "Tier2ChemicalInventory.csv",
                                 "Tier2StorageLocations.csv", "Tier2MixtureComponents.csv"})
            files += " " + exportcheck::Quoted(folder + "/" + file);
        std::string text;
        EXPECT_EQ(exportcheck::Run("python3 -c " + exportcheck::Quoted(script) + files, &text), 0) << text;
        std::vector<Cell> cells;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const size_t first = line.find('\t'), second = line.find('\t', first + 1);
            cells.push_back({line.substr(0, first), Key(SlotColumn(line.substr(first + 1, second - first - 1))),
                             line.substr(second + 1)});
        }
        return cells;
    }

    // The place key of a column in a format; empty when it has none.
    static std::string PlaceOf(const std::string& format, const Stored& value)
    {
        for (const RenamedPlace& renamed : kRenamedPlaces)
            if (value.table == renamed.table && value.column == renamed.column) {
                const char* place = format == "xml" ? renamed.xml : renamed.csv;
                if (place)
                    return Key(place);
            }
        return Key(value.column);
    }

    // The stored value as the format writes it.
    static std::string Written(const std::string& format, const Stored& value)
    {
        const bool yesNo = EpcraFacility::IsBooleanFieldStatic(value.column) ||
            EpcraChemical::IsBooleanFieldStatic(value.column) ||
            (value.table.rfind("StateFields", 0) == 0 && value.column.rfind("bool", 0) == 0);
        if (yesNo)
            return value.value == "1" ? "true" : "false";
        if (value.column == "feesTotal")
            return value.value + "0";  // two decimals: 101.5 is "101.50"
        if (format == "csv" && value.table == "Attachments")
            return value.parent + "/" + value.value;  // the facility's folder, then the name
        return value.value;
    }

    // Each stored value is the one cell at its column's place in its record,
    // and a distinct value is in no other cell.
    void ExpectEveryValueInItsPlace(const std::string& format, const std::vector<Cell>& cells)
    {
        std::map<std::string, int> counts;
        std::multimap<std::pair<std::string, std::string>, std::string> byPlace;
        for (const Cell& cell : cells) {
            ++counts[cell.value];
            byPlace.emplace(std::make_pair(cell.owner, cell.place), cell.value);
        }
        for (const Stored& value : stored) {
            if (value.owner.rfind("Unset") != std::string::npos || !CarriedBy(format, value))
                continue;
            const std::string place = PlaceOf(format, value);
            std::vector<std::string> found;
            const auto range = byPlace.equal_range({value.owner, place});
            for (auto cell = range.first; cell != range.second; ++cell)
                found.push_back(cell->second);
            const std::string written = Written(format, value);
            // The XML reader gives no entry for an empty element or attribute.
            const std::vector<std::string> expected =
                format == "xml" && written.empty() ? std::vector<std::string>{} : std::vector<std::string>{written};
            EXPECT_EQ(found, expected)
                << format << " " << value.table << "." << value.column << " of " << value.owner;
            if (value.distinct) {
                EXPECT_EQ(counts[written], 1) << format << " " << written << " is not in exactly one cell";
            }
        }
    }

    // What a format leaves out by design: the XML writes a state's yes/no
    // field only where the state labels it; the checks below take the
    // renamed forms of the rest.
    static bool CarriedBy(const std::string& format, const Stored& value)
    {
        if (value.column == "state" || value.column == "validationFlags" || value.column == "contactTypes" ||
            value.column == "contactRecordId" || value.column == "facilityRecordId")
            return false;
        if (value.column == "componentPercentageWeightOrVolume" && format == "csv")
            return false;
        // The file set gives the phones of contacts no date.
        if (format == "csv" && value.table == "Phones" && value.column == "lastModified" &&
            value.parent.rfind("Con", 0) == 0)
            return false;
        // The data standard's hazard list is written only for a chemical
        // with a hazard.
        if (format == "xml" && EpcraChemical::GetHazardFieldNameIndex(value.column.c_str()) != -1)
            return EpcraChemical::GetHazardFieldNameIndex(value.hot.c_str()) != -1;
        if (value.table == "FacilityIds" && value.column == "type" && format == "xml" && !value.distinct)
            return false;
        if (value.table == "StorageLocations" && value.column == "storageType" && format == "xml" &&
            !value.distinct)
            return false;
        if (format == "xml" && value.table.rfind("StateFields", 0) == 0 && value.column.rfind("bool", 0) == 0) {
            const int index = std::stoi(value.column.substr(4)) - 1;
            const std::string label = value.table == "StateFieldsFacilities"
                ? EpcraStateFieldsFacilities().GetBoolLabel(index, kState)
                : EpcraStateFieldsChemicals().GetBoolLabel(index, kState);
            return !label.empty();
        }
        return PlaceOf(format, value) != "";
    }

    struct SeededChemical {
        std::string id, hot, yesNo, noYes;
    };
    std::vector<std::string> facilities;
    std::vector<SeededChemical> chemicals;
    std::vector<Stored> stored;
    TempFolder outFolder;  // removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
};

// The cell of a record at a place, or "(none)"; "(several)" when there are
// more.
std::string CellAt(const std::vector<Cell>& cells, const std::string& owner, const std::string& place)
{
    std::string found = "(none)";
    for (const Cell& cell : cells)
        if (cell.owner == owner && cell.place == Key(SlotColumn(place)))
            found = found == "(none)" ? cell.value : "(several)";
    return found;
}

}  // namespace

TEST_F(ExportFieldValues, SubmissionWritesEveryFieldInItsOwnPlace)
{
    const std::vector<Cell> cells = XmlCells();
    ASSERT_FALSE(cells.empty());
    ExpectEveryValueInItsPlace("xml", cells);

    // Renamed and unset forms, and the flag that marks a facility in error.
    const struct {
        const char* owner;
        const char* place;
        const char* written;
    } cases[] = {
        {"FidDuns", "type", "D-U-N-S"},
        {"FidEin", "type", "EIN #"},
        {"FidEinLike", "type", "EIN 2"},
        {"StoDrum", "storageType", "Steel Drum"},
        {"Mix0", "componentPercentage@weightOrVolume", "Weight"},
        {"Mix1", "componentPercentage@weightOrVolume", "vOLUME"},
        {"Mix4", "componentPercentage@weightOrVolume", "percent"},
        {"Mix5", "componentPercentage@weightOrVolume", "(none)"},
        {"Che0", "maxAmountCode", "01"},
        {"Che0", "aveAmountCode", "13"},
        {"Con0", "contactTypes/contactType", "(several)"},
        {"FacUnset", "streetAddress/state", kState},
        {"CheUnset", "pure", "false"},
        {"FacUnset", "manned", "(none)"},
        {"FacUnset", "subjectToEmergencyPlanning", "(none)"},
        {"FacUnset", "subjectToChemAccidentPrevention", "(none)"},
        {"FacUnset", "maxNumOccupants", "(none)"},
        {"FacUnset", "latLong/latitude", "(none)"},
        {"FacUnset", "dateSigned", "(none)"},
        {"FacUnset", "stateFields", "(none)"},
        {"CheUnset", "ehs", "(none)"},
        {"MixUnset", "ehs", "(none)"},
        {"CheUnset", "hazards", "(none)"},
        {"CheUnset", "daysOnSite", "(none)"},
        {"Fac0", "failedInvoraValidation", "(none)"},
        {"Fac1", "failedInvoraValidation", "(none)"},
        {"Fac2", "failedInvoraValidation", "true"},
        {"Fac3", "failedInvoraValidation", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellAt(cells, c.owner, c.place), c.written) << c.owner << " " << c.place;
    // Unset yes/no answers of a chemical are "false", of a state's check box
    // "false" too: only a stored 1 is "true".
    for (const Cell& cell : cells) {
        if ((cell.owner == "FacUnset" || cell.owner == "CheUnset") && cell.place != Key("stateFields/stateField@required")) {
            EXPECT_NE(cell.value, "true") << cell.owner << " " << cell.place;
        }
    }
}

TEST_F(ExportFieldValues, CsvSetWritesEveryFieldInItsOwnColumn)
{
    const std::vector<Cell> cells = CsvCells();
    ASSERT_FALSE(cells.empty());
    std::vector<Cell> generic;
    for (const Cell& cell : cells)
        if (cell.place != Key("State1ContactField"))
            generic.push_back(cell);
    ExpectEveryValueInItsPlace("csv", generic);

    const struct {
        const char* owner;
        const char* place;
        const char* written;
    } cases[] = {
        {"FidDuns", "Type", "dun & bradstreet"},
        {"StoDrum", "Type", "steel DRUM"},
        {"Mix0", "WeightOrVolume", "weight"},
        {"Mix1", "WeightOrVolume", "volume"},
        {"Mix2", "WeightOrVolume", "weight"},
        {"Mix3", "WeightOrVolume", "volume"},
        {"Mix4", "WeightOrVolume", ""},
        {"Mix5", "WeightOrVolume", ""},
        {"Che2", "State1ContactField", "Che2_text08"},
        {"Con0", "ContactType1", "Owner / Operator"},
        {"Con0", "ContactType2", "Emergency Contact"},
        {"Con0", "ContactType3", ""},
        {"Fac0", "StateLabelCode", "CO2024"},
        {"Che0", "StateLabelCode", "CO2024"},
        {"FacUnset", "Manned", ""},
        {"FacUnset", "SubjectToEmergencyPlanning302", ""},
        {"FacUnset", "SubjectToAccidentPrevention", ""},
        {"FacUnset", "SitePlanAttached", "false"},
        {"FacUnset", "MaxNumOccupants", ""},
        {"FacUnset", "Latitude", ""},
        {"FacUnset", "FeesTotal", ""},
        {"FacUnset", "State01Checkbox", "false"},
        {"CheUnset", "Ehs", ""},
        {"CheUnset", "State01Checkbox", ""},
        {"MixUnset", "Ehs", ""},
        {"CheUnset", "HazardExplosive", "false"},
        {"CheUnset", "DaysOnSite", ""},
        {"CheUnset", "AveDailyAmount", ""},
        {"Fac0", "ValidForSubmission", "true"},
        {"Fac1", "ValidForSubmission", "true"},
        {"Fac2", "ValidForSubmission", "false"},
        {"Fac3", "ValidForSubmission", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellAt(cells, c.owner, c.place), c.written) << c.owner << " " << c.place;
}

// The report prints each distinct value once, the state's Yes/No answers as
// ticked boxes whatever their case, amount codes with their range, and the
// banner only on facilities in error.
TEST_F(ExportFieldValues, ReportPrintsEveryFieldOnceAndItsForms)
{
    const std::string pdf = Export("pdf", "report.pdf");
    std::string text;
    ASSERT_EQ(exportcheck::Run("pdftotext -enc UTF-8 " + exportcheck::Quoted(pdf) + " -", &text), 0) << text;
    std::map<std::string, int> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        while (!word.empty() && std::string(",:;()$").find(word.back()) != std::string::npos)
            word.pop_back();
        while (!word.empty() && std::string("($").find(word.front()) != std::string::npos)
            word.erase(0, 1);
        ++words[word];
    }
    for (const Stored& value : stored) {
        if (!value.distinct || value.column == "lastModified" || value.table == "Attachments")
            continue;
        bool printed = true;
        if (value.table.rfind("StateFields", 0) == 0) {
            std::vector<std::string> order;
            if (value.table == "StateFieldsFacilities")
                EpcraStateFieldsFacilities::GetStateFieldOrder(kState, order);
            else
                EpcraStateFieldsChemicals::GetStateFieldOrder(kState, order);
            printed = std::find(order.begin(), order.end(), value.column) != order.end();
        }
        const std::string written = value.column == "feesTotal" ? value.value + "0" : value.value;
        // The name also heads each page of the facility.
        if (value.column == "facilityName")
            EXPECT_GE(words[written], 1) << written;
        else
            EXPECT_EQ(words[written], printed ? 1 : 0) << value.table << "." << value.column << " of " << value.owner;
    }

    const struct {
        const char* shown;
        bool expected;
    } lines[] = {
        {"Maximum Amount code: 01 (0-99 pounds)", true},
        {"Average Daily Amount code: 13 (10 million+ pounds)", true},
        {"Maximum Amount code: 14 Average", true},
        {"Average Daily Amount code: 00 Max", true},
    };
    std::string flat;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!flat.empty() && flat.back() != ' '))
            flat += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    for (const auto& line : lines)
        EXPECT_EQ(flat.find(line.shown) != std::string::npos, line.expected) << line.shown;

    // Pages of a facility in error carry the banner, the others do not.
    std::map<std::string, bool> banner;
    std::istringstream pages(text);
    for (std::string page; std::getline(pages, page, '\f');) {
        const size_t name = page.find("Facility: ");
        if (name == std::string::npos)
            continue;
        const std::string facility = page.substr(name + 10, page.find_first_of(" \n", name + 10) - name - 10);
        banner[facility] = banner[facility] || page.find("HAS NOT PASSED A VALIDATION CHECK") != std::string::npos;
    }
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(banner["Fac" + std::to_string(i) + "_facilityName"], (kFlagKinds[i] & 0xFF00) != 0) << i;

    // Each chemical's Yes/No pick lists: a spelling of an answer in any case
    // ticks its box; anything else ticks neither.
    const std::string boxesScript = out + "/boxes.py";
    std::ofstream(boxesScript) << kBoxedTextScript;
    std::string boxed;
    ASSERT_EQ(exportcheck::Run("python3 " + exportcheck::Quoted(boxesScript) + " " + exportcheck::Quoted(pdf),
                               &boxed),
              0)
        << boxed;
    auto boxesFor = [](const std::string& answer) {
        const bool yes = answer == "Yes" || answer == "yes" || answer == "YES";
        const bool no = answer == "No" || answer == "no" || answer == "NO";
        return std::string(yes ? "[X]" : "[ ]") + " Yes " + (no ? "[X]" : "[ ]") + " No";
    };
    // The boxes that follow a label, page headers between them or not.
    auto boxesAfter = [&boxed](const std::string& label, size_t from, size_t length) {
        const size_t at = boxed.find(label, from);
        return at == std::string::npos ? "(no " + label + ")" : boxed.substr(at + label.size(), length);
    };
    for (const SeededChemical& chemical : chemicals) {
        const size_t at = boxed.find(" " + chemical.id + "_chemName ");
        ASSERT_NE(at, std::string::npos) << chemical.id;
        EXPECT_EQ(boxesAfter("Rail Cars Kept for Over a Week: ", at, 14), boxesFor(chemical.yesNo))
            << chemical.id << " " << chemical.yesNo;
        EXPECT_EQ(boxesAfter("Truck Trailers Kept for Over a Week: ", at, 14), boxesFor(chemical.noYes))
            << chemical.id << " " << chemical.noYes;
        const size_t truck = boxed.find(" Delivered by Truck", at);
        ASSERT_NE(truck, std::string::npos) << chemical.id;
        EXPECT_EQ(boxed.substr(truck - 3, 3), chemical.hot == "bool02" ? "[X]" : "[ ]") << chemical.id;
    }
}
