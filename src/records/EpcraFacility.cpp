// EpcraFacility.cpp
//
// JSON, columns and child reads of a facility.
#include "records/EpcraFacility.h"

#include "records/DatabaseRecordHolder.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// Serializes a nested part (an address, the location, the phone or the state fields) into its own
// node. The node is then moved under key, so element is not used afterwards.
void PushPart(GenericTreeElement& node, const char* key, DatabaseRecord& part)
{
    GenericTreeElement element;
    part.GetAsJson(element);
    node.SetObjectPropertyE(key, std::move(element));
}

// Reads the rows of the child table whose `column` holds the facility's id,
// from the facility's own database.
template <typename Record>
std::string ReadChildren(sqlite3* db, const EpcraFacility& facility, const char* column, DatabaseRecordsHolder& rows)
{
    // A throwaway record of the child type serves as the query prototype. Its key field and value
    // select the rows whose column holds this facility's id, and databaseName aims the read at the
    // facility's database. The rows land in rows, and the status string is returned unchanged;
    // callers treat only "ok" as success.
    Record prototype;
    prototype.keyField1 = column;
    prototype.keyValue1 = facility.recordId;
    prototype.databaseName = facility.databaseName;
    return prototype.ReadManyFromDatabase(db, rows);
}

template <typename Record>
void MoveRows(DatabaseRecordsHolder& rows, std::vector<Record>& children)
{
    // Clearing first means the list ends up holding exactly the rows just read, so an empty result
    // empties it. The cast relies on the holder having been filled by ReadChildren for the same
    // Record type.
    children.clear();
    children.reserve(rows.records.size());
    for (auto& row : rows.records)
        children.push_back(std::move(static_cast<Record&>(*row)));
}

}  // namespace

const std::vector<std::string>& EpcraFacility::GetFieldNames() const
{
    // After the leading validationFlags column, the order matches ExtractFromDatabaseColumns and
    // BindToDatabaseColumns, which start at recordId and handle the other 29 columns. The street
    // address has no country column; the mailing address does.
    static const std::vector<std::string> fields = {
        "validationFlags NUM",
        "recordId TEXT",
        "facilityName TEXT",
        "streetAddressStreet TEXT",
        "streetAddressCity TEXT",
        "streetAddressState TEXT",
        "streetAddressZipcode TEXT",
        "mailingAddressStreet TEXT",
        "mailingAddressCity TEXT",
        "mailingAddressState TEXT",
        "mailingAddressZipcode TEXT",
        "mailingAddressCountry TEXT",
        "county TEXT",
        "fireDistrict TEXT",
        "latitude NUM",
        "longitude NUM",
        "department TEXT",
        "notes TEXT",
        "nameAndTitleOfCertifier TEXT",
        "dateSigned TEXT",
        "feesTotal NUM",
        "maxNumOccupants NUM",
        "sitePlanAttached NUM",
        "siteCoordAbbrevAttached NUM",
        "dikeDescriptionAttached NUM",
        "facilityInfoSameAsLastYear NUM",
        "manned NUM",
        "subjectToChemAccidentPrevention NUM",
        "subjectToEmergencyPlanning302 NUM",
        "lastModified TEXT",
    };
    return fields;
}

bool EpcraFacility::IsBooleanFieldStatic(const std::string& field)
{
    // The seven yes/no fields. manned and the two subjectTo answers are int8_t with a no-value
    // marker rather than bool, yet they still count as boolean here.
    return field == "sitePlanAttached" || field == "siteCoordAbbrevAttached" || field == "dikeDescriptionAttached" ||
        field == "facilityInfoSameAsLastYear" || field == "manned" || field == "subjectToChemAccidentPrevention" ||
        field == "subjectToEmergencyPlanning302";
}

bool EpcraFacility::IsDateField(const std::string& field) const
{
    // importDateTime counts as a date field even though it is not among the columns in
    // GetFieldNames.
    return field == "dateSigned" || field == "lastModified" || field == "importDateTime";
}

// Keys follow the field order. Nested parts go through PushPart, and the four child lists become
// arrays through ChildrenAsJson.
void EpcraFacility::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("recordId", recordId);
    node.SetObjectPropertyS("facilityName", facilityName);
    PushPart(node, "streetAddress", streetAddress);
    PushPart(node, "mailingAddress", mailingAddress);
    node.SetObjectPropertyS("county", county);
    node.SetObjectPropertyS("fireDistrict", fireDistrict);
    PushPart(node, "latLong", latLong);
    node.SetObjectPropertyS("department", department);
    node.SetObjectPropertyS("notes", notes);
    node.SetObjectPropertyS("nameAndTitleOfCertifier", nameAndTitleOfCertifier);
    node.SetObjectPropertyS("dateSigned", dateSigned);
    node.SetObjectPropertyD("feesTotal", feesTotal);
    PushPart(node, "phone", phone);
    node.SetObjectPropertyI("maxNumOccupants", maxNumOccupants);
    // The four bool check boxes become 0 or 1. The three int8_t answers below keep their stored
    // value, so an unanswered one is written as BOOLEAN_NO_VALUE.
    node.SetObjectPropertyI("sitePlanAttached", sitePlanAttached ? 1 : 0);
    node.SetObjectPropertyI("siteCoordAbbrevAttached", siteCoordAbbrevAttached ? 1 : 0);
    node.SetObjectPropertyI("dikeDescriptionAttached", dikeDescriptionAttached ? 1 : 0);
    node.SetObjectPropertyI("facilityInfoSameAsLastYear", facilityInfoSameAsLastYear ? 1 : 0);
    node.SetObjectPropertyI("manned", manned);
    node.SetObjectPropertyI("subjectToChemAccidentPrevention", subjectToChemAccidentPrevention);
    node.SetObjectPropertyI("subjectToEmergencyPlanning302", subjectToEmergencyPlanning302);
    PushPart(node, "stateFieldsFacilities", stateFieldsFacilities);
    node.SetObjectPropertyE("contactLinks", ChildrenAsJson(contactLinks));
    node.SetObjectPropertyS("lastModified", lastModified);
    // importDateTime appears in the JSON but is neither bound nor read as a database column in
    // this file.
    node.SetObjectPropertyS("importDateTime", importDateTime);
    node.SetObjectPropertyE("chemicals", ChildrenAsJson(chemicals));
    node.SetObjectPropertyE("facilityIds", ChildrenAsJson(facilityIds));
    node.SetObjectPropertyE("attachments", ChildrenAsJson(attachments));
}

void EpcraFacility::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    // Columns are read in GetFieldNames order starting at recordId, and every text column turns
    // NULL into an empty string.
    sqlite3_stmt* s = stmt.stmt;
    recordId = ExtractStringColumnNullAsEmpty(s);
    facilityName = ExtractStringColumnNullAsEmpty(s);
    streetAddress.street = ExtractStringColumnNullAsEmpty(s);
    streetAddress.city = ExtractStringColumnNullAsEmpty(s);
    streetAddress.state = ExtractStringColumnNullAsEmpty(s);
    streetAddress.zipcode = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.street = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.city = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.state = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.zipcode = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.country = ExtractStringColumnNullAsEmpty(s);
    county = ExtractStringColumnNullAsEmpty(s);
    fireDistrict = ExtractStringColumnNullAsEmpty(s);
    latLong.latitude = ExtractDoubleColumn(s);
    latLong.longitude = ExtractDoubleColumn(s);
    department = ExtractStringColumnNullAsEmpty(s);
    notes = ExtractStringColumnNullAsEmpty(s);
    nameAndTitleOfCertifier = ExtractStringColumnNullAsEmpty(s);
    dateSigned = ExtractStringColumnNullAsEmpty(s);
    feesTotal = ExtractDoubleColumn(s);
    // A NULL count reads as EMPTY_NUMERIC_VALUE, the same value the field defaults to and
    // BindToDatabaseColumns passes alongside it.
    maxNumOccupants = ExtractIntegerColumn(s, EMPTY_NUMERIC_VALUE);
    // Check boxes are set only by a stored 1; NULL and any other value clear them.
    sitePlanAttached = ExtractIntegerColumn(s, 0) == 1;
    siteCoordAbbrevAttached = ExtractIntegerColumn(s, 0) == 1;
    dikeDescriptionAttached = ExtractIntegerColumn(s, 0) == 1;
    facilityInfoSameAsLastYear = ExtractIntegerColumn(s, 0) == 1;
    // The three answers take BOOLEAN_NO_VALUE for NULL, so an unanswered question stays distinct
    // from any stored value.
    manned = static_cast<int8_t>(ExtractIntegerColumn(s, BOOLEAN_NO_VALUE));
    subjectToChemAccidentPrevention = static_cast<int8_t>(ExtractIntegerColumn(s, BOOLEAN_NO_VALUE));
    subjectToEmergencyPlanning302 = static_cast<int8_t>(ExtractIntegerColumn(s, BOOLEAN_NO_VALUE));
    lastModified = ExtractStringColumnNullAsEmpty(s);
}

bool EpcraFacility::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    // The binding order must match the read order above, since both walk the columns after
    // validationFlags.
    BindTextValue(stmt, recordId);
    BindTextValue(stmt, facilityName);
    BindTextValue(stmt, streetAddress.street);
    BindTextValue(stmt, streetAddress.city);
    BindTextValue(stmt, streetAddress.state);
    BindTextValue(stmt, streetAddress.zipcode);
    BindTextValue(stmt, mailingAddress.street);
    BindTextValue(stmt, mailingAddress.city);
    BindTextValue(stmt, mailingAddress.state);
    BindTextValue(stmt, mailingAddress.zipcode);
    BindTextValue(stmt, mailingAddress.country);
    BindTextValue(stmt, county);
    BindTextValue(stmt, fireDistrict);
    BindDoubleValue(stmt, latLong.latitude);
    BindDoubleValue(stmt, latLong.longitude);
    BindTextValue(stmt, department);
    BindTextValue(stmt, notes);
    BindTextValue(stmt, nameAndTitleOfCertifier);
    BindTextValue(stmt, dateSigned);
    BindDoubleValue(stmt, feesTotal);
    BindIntegerValue(stmt, maxNumOccupants, EMPTY_NUMERIC_VALUE);
    BindIntegerValue(stmt, sitePlanAttached ? 1 : 0, EMPTY_NUMERIC_VALUE);
    BindIntegerValue(stmt, siteCoordAbbrevAttached ? 1 : 0, EMPTY_NUMERIC_VALUE);
    BindIntegerValue(stmt, dikeDescriptionAttached ? 1 : 0, EMPTY_NUMERIC_VALUE);
    BindIntegerValue(stmt, facilityInfoSameAsLastYear ? 1 : 0, EMPTY_NUMERIC_VALUE);
    // The answers are bound paired with BOOLEAN_NO_VALUE, the same default
    // ExtractFromDatabaseColumns gives a NULL answer.
    BindIntegerValue(stmt, manned, BOOLEAN_NO_VALUE);
    BindIntegerValue(stmt, subjectToChemAccidentPrevention, BOOLEAN_NO_VALUE);
    BindIntegerValue(stmt, subjectToEmergencyPlanning302, BOOLEAN_NO_VALUE);
    BindTextValue(stmt, lastModified);
    // Every column is bound before this check, so the result tells only whether the row has a
    // recordId.
    return !recordId.empty();
}

void EpcraFacility::TakeEmergencyPhone(const std::vector<EpcraPhone>& phonesInRowOrder)
{
    // The last row wins: for rows A, B, C the phone becomes C. An empty list resets phone to a
    // default EpcraPhone, clearing any earlier number.
    phone = phonesInRowOrder.empty() ? EpcraPhone() : phonesInRowOrder.back();
}

std::string EpcraFacility::ReadChildRecords(sqlite3* db)
{
    // Reads every child list, including the chemicals and their own children.
    return ReadChildLists(db, true);
}

std::string EpcraFacility::ReadChildRecordsExceptChemicals(sqlite3* db)
{
    return ReadChildLists(db, false);
}

std::string EpcraFacility::ReadChildLists(sqlite3* db, bool withChemicals)
{
    DatabaseRecordsHolder phones;
    // Reads the Phones rows whose parentRecordId is this facility's id.
    std::string status = ReadChildren<EpcraPhone>(db, *this, "parentRecordId", phones);
    if (status != "ok")
        return status;
    // Here the first row read becomes the phone. With no rows, phone keeps whatever value it had
    // before.
    if (!phones.records.empty())
        phone = std::move(static_cast<EpcraPhone&>(*phones.records.front()));
    // Extra rows are only logged and the read continues; for example, three rows log "there are 3
    // phones child records".
    if (phones.records.size() > 1)
        PrintError("For facility " + recordId + " there are " + std::to_string(phones.records.size()) +
                   " phones child records");

    DatabaseRecordsHolder stateFields;
    status = ReadChildren<EpcraStateFieldsFacilities>(db, *this, "parentRecordId", stateFields);
    if (status != "ok")
        return status;
    // At most one state-fields row is kept; none leaves stateFieldsFacilities as it was, and
    // extras are logged like the phones.
    if (!stateFields.records.empty())
        stateFieldsFacilities = std::move(static_cast<EpcraStateFieldsFacilities&>(*stateFields.records.front()));
    if (stateFields.records.size() > 1)
        PrintError("For facility " + recordId + " there are " + std::to_string(stateFields.records.size()) +
                   " stateFieldsFacilities child records");

    DatabaseRecordsHolder links;
    // Contact links are keyed by facilityRecordId, unlike the other children, which use
    // parentRecordId.
    status = ReadChildren<EpcraContactLink>(db, *this, "facilityRecordId", links);
    if (status != "ok")
        return status;
    // MoveRows replaces the list, so a facility with no link rows ends with no contactLinks.
    MoveRows(links, contactLinks);

    // When withChemicals is false, the chemicals list and its children are not touched at all.
    if (withChemicals) {
        DatabaseRecordsHolder chemicalRows;
        status = ReadChildren<EpcraChemical>(db, *this, "parentRecordId", chemicalRows);
        if (status != "ok")
            return status;
        MoveRows(chemicalRows, chemicals);
        // The chemicals' own children are read only after the list has been replaced, so a failure
        // here returns with the new chemicals already in place.
        status = EpcraChemical::ReadChildRecordsOfChemicals(db, *this, chemicals);
        if (status != "ok")
            return status;
    }

    DatabaseRecordsHolder ids;
    // Any failing status returns at once. Lists read before that point have already been replaced;
    // those after it keep their old contents.
    status = ReadChildren<EpcraFacilityId>(db, *this, "parentRecordId", ids);
    if (status != "ok")
        return status;
    MoveRows(ids, facilityIds);

    DatabaseRecordsHolder files;
    status = ReadChildren<EpcraAttachment>(db, *this, "parentRecordId", files);
    if (status != "ok")
        return status;
    MoveRows(files, attachments);
    // "ok" is returned only after every read has succeeded.
    return "ok";
}
