// KmlExport.cpp
//
// The KML map of the selected facilities: one placemark per facility with
// valid coordinates, its pop-up listing the chemicals with search links, the
// facility's phone, the 24-hour phones of its emergency contacts, the last
// change and the user's comment. Every value is made valid UTF-8 and escaped.
// The map replaces the chosen file only when whole and not canceled.

#include "app/InvoraApplication.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <Poco/URI.h>

#include "util/ProductConstants.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/Transactions.h"
#include "export/ExportFiles.h"
#include "export/ExportOutcome.h"
#include "export/ExportPaths.h"
#include "export/ExportProgress.h"
#include "export/ExportQuery.h"
#include "export/ExportRecordRows.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/AtomicOutputFile.h"
#include "util/ChunkedFile.h"
#include "util/Dates.h"
#include "util/Escaping.h"
#include "util/IdentifierTable.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextEncodings.h"
#include "util/TextHelpers.h"

namespace {

constexpr const char* kCaller = "ExportKmlFile()";
constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";
constexpr const char* kMakerInformationUrl = "https://www.invora.example/epcra/invora-software";
constexpr const char* kChemicalSearchUrl = "https://www.invora.example/search/tessik";
constexpr const char* kIconUrl = "http://maps.google.com/mapfiles/kml/paddle/blu-blank.png";
// Characters that keep their meaning in a query string and so are encoded
// inside a value ("acid & water" must not end the name at the "&").
constexpr const char* kUrlReserved = "?#/:;+@&=";
// A line break of the pop-up, already in escaped form.
constexpr const char* kBr = "&lt;br /&gt;";
constexpr const char* kNoPlacemarks =
    "None of the selected records have valid latitude/longitude coordinates so there is nothing to export.";

struct KmlChemical {
    std::string name;
    std::string cas;
    bool ehs = false;
};

bool IsXmlCharacter(unsigned c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
        (c >= 0x10000 && c <= 0x10FFFF);
}

// Stored bytes may be in an 8-bit encoding or hold control characters; a
// map viewer rejects the whole file for one such byte. The text is made
// UTF-8 and every code point XML does not allow is dropped.
std::string CleanText(const std::string& text)
{
    // Most stored text is printable ASCII, which is UTF-8 with nothing to drop.
    const bool plainAscii = std::all_of(text.begin(), text.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte < 0x80) || c == '\t' || c == '\n' || c == '\r';
    });
    if (plainAscii)
        return text;
    std::string utf8 = text;
    ConvertToUtf8(&utf8, false);
    std::string clean;
    clean.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        // A broken character (-1) is dropped with the bytes it takes, which
        // are never a byte of the next character.
        const Utf8Character character = ReadUtf8Character(bytes + i, utf8.size() - i);
        if (character.codePoint >= 0 && IsXmlCharacter(static_cast<unsigned>(character.codePoint)))
            clean.append(utf8, i, character.length);
        i += character.length;
    }
    return clean;
}

std::string Escaped(const std::string& text)
{
    std::string clean = CleanText(text);
    XmlEncodeString(clean);
    return clean;
}

std::string UrlEncoded(const std::string& text)
{
    std::string encoded;
    Poco::URI::encode(CleanText(text), kUrlReserved, encoded);
    return encoded;
}

// The chemicals with the EHS flag first, each group by name byte for byte.
bool ChemicalComesFirst(const KmlChemical* a, const KmlChemical* b)
{
    if (a->ehs != b->ehs)
        return a->ehs;
    return a->name < b->name;
}

// The 24-hour numbers of contacts by contact id.
using KmlContactPhones = RecordIdMapOf<std::vector<std::string>>;

// What the pop-ups need of the other tables, read once before the file opens.
struct KmlTables {
    // Chemical entries by the number chemicalIds gives their record id.
    IdentifierIndex chemicalIds;
    std::vector<KmlChemical> chemicals;
    // A phone belongs to every facility or contact its owner id names.
    RecordIdMap facilityPhones;
    KmlContactPhones emergencyContactPhones;
    KmlContactPhones coordinatorPhones;
};

class KmlWriter {
public:
    KmlWriter(TextFileObject& file, const ExportOptions& options, const KmlTables& tables)
        : _file(file), _options(options), _tables(tables), _comment(Escaped(options.kmlComment))
    {}

    void Line(const std::string& line) { InvoraApplication::AddKmlLine(_file, line); }
    void Open(const std::string& line)
    {
        Line(line);
        ++gQVF.exportIndentLevel;
    }
    void Close(const std::string& line)
    {
        --gQVF.exportIndentLevel;
        Line(line);
    }
    // A line one level deeper than the current one.
    void Nested(const std::string& line)
    {
        ++gQVF.exportIndentLevel;
        Line(line);
        --gQVF.exportIndentLevel;
    }

    void WriteFrameStart();
    void WriteFrameEnd();
    void WritePlacemark(const EpcraFacility& facility);

private:
    bool WriteChemicalSection(const EpcraFacility& facility);
    // The contacts of the facility that have an entry in `phones`, each as
    // its numbers joined by four non-breaking spaces.
    std::vector<std::string> ContactPhoneItems(const LinkedIds* contactIds, const KmlContactPhones& phones);
    void WritePhoneList(const std::string& heading, const std::vector<std::string>& items);

    TextFileObject& _file;
    const ExportOptions& _options;
    const KmlTables& _tables;
    const std::string _comment;
};

void KmlWriter::WriteFrameStart()
{
    gQVF.exportIndentLevel = 0;
    Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    Open(std::string("<kml xmlns=\"") + kKmlNamespace + "\">");
    Line(std::string("<!-- This file was generated by ") + PRODUCT_NAME() +
         ". It can be viewed in software such as Google Earth. For more information on Invora, see " +
         kMakerInformationUrl + ". -->");
    Open("<Document>");
    Open("<Style id=\"quenta\">");
    Open("<IconStyle>");
    Line("<scale>.6</scale>");
    Open("<Icon>");
    Line(std::string("<href>") + kIconUrl + "</href>");
    Close("</Icon>");
    Close("</IconStyle>");
    Open("<BalloonStyle>");
    Line("<text><![CDATA[");
    Line("<font face=\"Verdana\" size=2>$[description]<br />Address:<br />$[address]</font>");
    Line("]]></text>");
    Close("</BalloonStyle>");
    Close("</Style>");
    Open("<Folder>");
}

void KmlWriter::WriteFrameEnd()
{
    Close("</Folder>");
    Close("</Document>");
    Close("</kml>");
}

bool KmlWriter::WriteChemicalSection(const EpcraFacility& facility)
{
    if (!_options.kmlIncludeChemicals)
        return false;
    const std::set<std::string>* chemicalIds = Cache::GetChemicalsForFacility(gDB.db, facility.recordId);
    if (!chemicalIds)
        return false;
    std::vector<const KmlChemical*> chemicals;
    for (const std::string& id : *chemicalIds) {
        const size_t found = _tables.chemicalIds.find(id);
        if (found != IdentifierIndex::npos)
            chemicals.push_back(&_tables.chemicals[found]);
    }
    std::stable_sort(chemicals.begin(), chemicals.end(), ChemicalComesFirst);
    Line(std::string(kBr) + kBr + Escaped("<b>Emergency and Hazardous Chemical Inventory</b>"));
    Line(Escaped("<ul>"));
    for (const KmlChemical* chemical : chemicals) {
        const std::string url = std::string(kChemicalSearchUrl) + "?name=" + UrlEncoded(chemical->name) +
            "&cas=" + UrlEncoded(chemical->cas);
        Nested(
            Escaped("<li><a href=\"" + url + "\">" + chemical->name + (chemical->ehs ? " (EHS)" : "") + "</a></li>"));
    }
    Line(Escaped("</ul>"));
    return true;
}

std::vector<std::string> KmlWriter::ContactPhoneItems(const LinkedIds* contactIds, const KmlContactPhones& phones)
{
    std::vector<std::string> items;
    if (!contactIds)
        return items;
    for (const std::string& contactId : contactIds->InByteOrder()) {
        auto found = phones.find(contactId);
        if (found != phones.end())
            items.push_back(StringJoin(found->second, "&nbsp;&nbsp;&nbsp;&nbsp;"));
    }
    return items;
}

void KmlWriter::WritePhoneList(const std::string& heading, const std::vector<std::string>& items)
{
    Line(Escaped("<b>" + heading + "</b>"));
    Line(Escaped("<ul>"));
    for (const std::string& item : items)
        Nested(Escaped("<li>" + item + "</li>"));
    Line(Escaped("</ul>"));
}

void KmlWriter::WritePlacemark(const EpcraFacility& facility)
{
    Open("<Placemark>");
    Line("<name>" + Escaped(facility.facilityName) + "</name>");
    Line("<styleUrl>#quenta</styleUrl>");
    Open("<description>");

    // True while the last line is running text rather than the end of a list.
    bool separator = true;
    Line(Escaped(facility.facilityName));
    const bool chemicalSection = WriteChemicalSection(facility);
    if (chemicalSection)
        separator = false;

    auto facilityPhone = _tables.facilityPhones.find(facility.recordId);
    const std::string phone = facilityPhone == _tables.facilityPhones.end() ? "" : facilityPhone->second;
    const LinkedIds* contactIds = Cache::GetContactsForFacility(gDB.db, facility.recordId);
    const std::vector<std::string> emergency = ContactPhoneItems(contactIds, _tables.emergencyContactPhones);
    const std::vector<std::string> coordinators = ContactPhoneItems(contactIds, _tables.coordinatorPhones);
    if (!phone.empty() || !emergency.empty() || !coordinators.empty()) {
        if (!chemicalSection)
            Line(kBr);
        if (!phone.empty())
            WritePhoneList("Facility phone", {phone});
        if (!emergency.empty())
            WritePhoneList("Emergency Contact 24-hour phones", emergency);
        if (!coordinators.empty())
            WritePhoneList("Fac. Emergency Coordinator 24-hour phones", coordinators);
        separator = false;
    }
    if (!facility.lastModified.empty()) {
        Line(std::string(separator ? std::string(kBr) + kBr : "") +
             "Last Modified: " + Escaped(NormalizeDateStringForDisplay(facility.lastModified)));
        separator = true;
    }
    if (!_comment.empty()) {
        Line(std::string(separator ? std::string(kBr) + kBr : "") + _comment);
        Line(kBr);
    } else if (separator) {
        Line(kBr);
    }

    Close("</description>");
    Open("<Point>");
    Line("<coordinates>" + DoubleToString(facility.latLong.longitude, false, false, -1, false) + "," +
         DoubleToString(facility.latLong.latitude, false, false, -1, false) + "</coordinates>");
    Close("</Point>");
    const EpcraStreetAddress& address = facility.streetAddress;
    Line("<address>" +
         Escaped(address.street + "<br />" + address.city + ", " + address.state + " " + address.zipcode) +
         "</address>");
    Close("</Placemark>");
}

bool Qualifies(bool all, const std::set<std::string>& selectedIds, const std::string& facilityId)
{
    return all || selectedIds.count(facilityId) > 0;
}

// The rows a map reads from a table: all of them, or for a small selection
// those whose id column names one of the selection's facilities, or one of
// their chemicals or contacts. Each row read is still tested as
// when every row is read; the filter only spares reading the others, and
// keeps the rows in the order they were stored.
class KmlRowFilter {
public:
    KmlRowFilter(bool all, const std::set<std::string>& selectedIds)
        : _selection(selectedIds), _small(!all && selectedIds.size() <= kMostRecordsReadByTheirIds)
    {}

    // " FROM table", with the condition that its idColumn is one of ids when
    // the selection is small.
    std::string From(const std::string& table, const std::string& idColumn, const std::set<std::string>& ids)
    {
        _parameters.clear();
        const std::string condition = _small ? SelectedIdsCondition(idColumn, &ids, _parameters) : "";
        return " FROM " + table + (condition.empty() ? "" : " WHERE " + condition);
    }
    std::string FromFacilities() { return From("Facilities", "recordId", _selection); }
    // The records the cache relates to the selected facilities (their
    // chemicals or contacts), for a small selection.
    template <class Ids>
    std::set<std::string> Related(const Ids* (*related)(sqlite3*, const std::string&)) const
    {
        std::set<std::string> ids;
        if (_small)
            for (const std::string& facility : _selection)
                if (const Ids* found = related(gDB.db, facility))
                    ids.insert(found->begin(), found->end());
        return ids;
    }
    const std::vector<std::string>& Parameters() const { return _parameters; }

private:
    const std::set<std::string>& _selection;
    bool _small;
    std::vector<std::string> _parameters;
};

std::string ReadKmlTables(const ExportOptions& options, bool all, const std::set<std::string>& selectedIds,
                          KmlTables& tables)
{
    std::string status;
    KmlRowFilter filter(all, selectedIds);
    if (options.kmlIncludeChemicals) {
        Cache::GetChemicalsForFacility(gDB.db, "");
        PrintMessage("starting read of kml chemical information", 0);
        // Only the three columns the pop-ups show, not whole records.
        const std::string from = filter.From("Chemicals", "recordId", filter.Related(&Cache::GetChemicalsForFacility));
        status = ReadSelectedRows("SELECT recordId, chemName, casNumber, ehs" + from + " ORDER BY rowid",
                                  filter.Parameters(), kCaller, [&](const StatementRow& row) {
                                      // A later row with the same id replaces the earlier one.
                                      const auto [number, added] = tables.chemicalIds.insert(row.View(0));
                                      if (added)
                                          tables.chemicals.emplace_back();
                                      tables.chemicals[number] = {row.Text(1), row.Text(2), row.Int(3) == 1};
                                  });
        if (status != "ok")
            return status;
        PrintMessage("finished read of kml chemical information", 0);
    }

    Cache::GetContactsForFacility(gDB.db, "");
    PrintMessage("starting read of kml contacts", 0);
    std::set<std::string> owners = filter.Related(&Cache::GetContactsForFacility);
    const std::string contacts = "SELECT recordId, contactTypes" + filter.From("Contacts", "recordId", owners);
    status = ReadSelectedRows(contacts + " ORDER BY rowid", filter.Parameters(), kCaller, [&](const StatementRow& row) {
        const std::string contactId = row.Text(0);
        std::vector<std::string> types;
        EpcraContact::GetContactTypes(row.Text(1), types);
        for (const std::string& type : types) {
            if (StringsAreEqualCaseInsensitive(type, "Emergency Contact"))
                tables.emergencyContactPhones[contactId].clear();
            else if (StringsAreEqualCaseInsensitive(type, "Fac. Emergency Coordinator") ||
                     StringsAreEqualCaseInsensitive(type, "Facility Emergency Coordinator"))
                tables.coordinatorPhones[contactId].clear();
        }
    });
    if (status != "ok")
        return status;
    PrintMessage("finished read of kml contacts", 0);

    PrintMessage("starting read of kml phones", 0);
    // The phones of the selected facilities and of their contacts; a phone
    // is a selected facility's when its owner id names one.
    owners.insert(selectedIds.begin(), selectedIds.end());
    const RecordIdSet selectedOwners(selectedIds.begin(), selectedIds.end());
    // In rowid order: of a facility's rows, the one stored last is its phone.
    const std::string phones = "SELECT parentRecordId, phoneType, phoneNumber" +
        filter.From("Phones", "parentRecordId", owners) + " ORDER BY rowid";
    status = ReadSelectedRows(phones, filter.Parameters(), kCaller, [&](const StatementRow& row) {
        const std::string owner = row.Text(0);
        const std::string type = row.Text(1);
        const std::string number = row.Text(2);
        if (all || selectedOwners.count(owner) > 0)
            tables.facilityPhones[owner] = number;
        if (!StringContainsString(type, "24", true) || number.empty())
            return;
        auto emergency = tables.emergencyContactPhones.find(owner);
        if (emergency != tables.emergencyContactPhones.end())
            emergency->second.push_back(number);
        auto coordinator = tables.coordinatorPhones.find(owner);
        if (coordinator != tables.coordinatorPhones.end())
            coordinator->second.push_back(number);
    });
    if (status != "ok")
        return status;
    PrintMessage("finished read of kml phones", 0);
    return "ok";
}

// Whether any facility of the selection can be placed, so that an export
// with nothing to show neither creates nor empties the chosen file.
std::string CountPlaceableFacilities(bool all, const std::set<std::string>& selectedIds, int& count)
{
    count = 0;
    KmlRowFilter filter(all, selectedIds);
    const std::string facilities = filter.FromFacilities();
    return ReadSelectedRows("SELECT recordId, latitude, longitude" + facilities, filter.Parameters(), kCaller,
                            [&](const StatementRow& row) {
                                EpcraLatLong latLong;
                                if (!row.IsNull(1))
                                    latLong.latitude = row.Double(1);
                                if (!row.IsNull(2))
                                    latLong.longitude = row.Double(2);
                                if (latLong.IsValid() && Qualifies(all, selectedIds, row.Text(0)))
                                    ++count;
                                return count == 0;
                            });
}

}  // namespace

void InvoraApplication::AddKmlLine(TextFileObject& file, const std::string& line)
{
    if (!file.file)
        return;
    for (int level = 0; level < gQVF.exportIndentLevel; ++level)
        std::fputc('\t', file.file);
    std::fwrite(line.data(), 1, line.size(), file.file);
    std::fputc('\n', file.file);
}

std::string InvoraApplication::ExportKmlFile(const ExportOptions& options, ExportOutcome& outcome)
{
    PrintMessage("starting kml export", 0);
    std::string status = CheckExportFilePath(options.filePath, GetApplicationServices().DataFolderPath());
    if (status != "ok")
        return status;
    std::set<std::string> selectedIds;
    const bool all = GetExportSelection(options, "facilities", selectedIds);
    // One read transaction: every read sees the same rows, and the database
    // is locked once rather than around every statement.
    DatabaseTransactionObject reading(gDB.db, kCaller);
    if (reading.result != "ok")
        return PrintError(std::string(kCaller) + " could not begin the read transaction: " + reading.result);

    KmlTables tables;
    if ((status = ReadKmlTables(options, all, selectedIds, tables)) != "ok")
        return status;
    int placeable = 0;
    if ((status = CountPlaceableFacilities(all, selectedIds, placeable)) != "ok")
        return status;
    if (placeable == 0)
        return PrintError(kNoPlacemarks);

    // Written beside the chosen file and put in place only when whole: a map
    // that stops half way cannot be opened, and the previous one stays.
    AtomicOutputFile output;
    if (output.Open(options.filePath) != "ok")
        return "Could not open the export file: " + options.filePath;
    KmlWriter writer(output.Stream(), options, tables);
    writer.WriteFrameStart();
    int placemarks = 0;
    // A cancel stops the placemarks before the next facility; the part
    // written goes with output.
    KmlRowFilter filter(all, selectedIds);
    const std::string facilities = filter.FromFacilities();
    status = ReadExportRecordsUntilCanceled<EpcraFacility>(
        "SELECT rowid, *" + facilities + " ORDER BY rowid", filter.Parameters(), kCaller, "facility record",
        [&](EpcraFacility& facility) {
            if (!facility.latLong.IsValid() || !Qualifies(all, selectedIds, facility.recordId))
                return std::string("ok");
            writer.WritePlacemark(facility);
            ++placemarks;
            return std::string("ok");
        });
    if (status == "ok")
        status = reading.Commit();
    if (status != "ok")
        return status;
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";
    if (placemarks == 0)
        return PrintError(kNoPlacemarks);
    writer.WriteFrameEnd();
    WriteOutcome saved = output.Commit(ExportCancelCheck());
    if (saved.IsFailed())
        saved = WriteOutcome::Failed(PrintError(std::string(kCaller) + " could not write the file " +
                                                options.filePath + ": " + saved.Message()));
    else
        PrintMessage(saved.IsDone() ? "finished kml export" : "kml export canceled, the previous file kept", 0);
    return outcome.Add({options.filePath, saved});
}
