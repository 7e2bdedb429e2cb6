// EpcraContact.cpp
//
// JSON, columns, contact types, comparison and phones of a contact.
#include "records/EpcraContact.h"

#include <set>
#include <utility>

#include "records/DatabaseRecordHolder.h"
#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

namespace {

// Each known contact type has its own power-of-two bit, so a set of types folds into one int; for
// example, Billing and Submitter combine to 1 | 256 = 257.
const struct {
    const char* name;
    int bit;
} kContactTypeBits[] = {
    {"Billing", 1},
    {"Emergency Contact", 2},
    {"Fac. Emergency Coordinator", 4},
    {"Fire Department", 8},
    {"Owner / Operator", 16},
    {"Other", 32},
    {"Parent Company", 64},
    {"Chemical Carrier", 128},
    {"Submitter", 256},
    {"Tier II Information Contact", 512},
};

}  // namespace

// Builds the object from scratch. SetFromJson reads back every key written here except
// importDateTime.
void EpcraContact::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("recordId", recordId);
    node.SetObjectPropertyS("firstName", firstName);
    node.SetObjectPropertyS("lastName", lastName);
    node.SetObjectPropertyS("title", title);
    node.SetObjectPropertyS("email", email);
    GenericTreeElement address;
    mailingAddress.GetAsJson(address);
    node.SetObjectPropertyE("mailingAddress", std::move(address));
    // Contact types go out as a JSON array, not in the bar-delimited stored form.
    GenericTreeElement types(GENERIC_TREE_ARRAY);
    types.SetFromStringArray(contactTypes);
    node.SetObjectPropertyE("contactTypes", std::move(types));
    node.SetObjectPropertyS("parentCompanyDunAndBradstreet", parentCompanyDunAndBradstreet);
    node.SetObjectPropertyS("lastModified", lastModified);
    node.SetObjectPropertyS("importDateTime", importDateTime);
    node.SetObjectPropertyE("phones", ChildrenAsJson(phones));
}

void EpcraContact::SetFromJson(GenericTreeElement& node)
{
    // Each key is looked up with O. contactTypes and phones are appended to the vectors already
    // held rather than replacing them.
    recordId = node.O("recordId").GetAsString(true);
    firstName = node.O("firstName").GetAsString(true);
    lastName = node.O("lastName").GetAsString(true);
    title = node.O("title").GetAsString(true);
    email = node.O("email").GetAsString(true);
    mailingAddress.SetFromJson(node.O("mailingAddress"));
    GenericTreeElement& types = node.O("contactTypes");
    for (int i = 0; i < types.GetArraySize(); ++i)
        contactTypes.push_back(types.GetArrayElement(i).GetAsString(true));
    parentCompanyDunAndBradstreet = node.O("parentCompanyDunAndBradstreet").GetAsString(true);
    lastModified = node.O("lastModified").GetAsString(true);
    GenericTreeElement& phoneArray = node.O("phones");
    for (int i = 0; i < phoneArray.GetArraySize(); ++i) {
        EpcraPhone phone;
        phone.SetFromJson(phoneArray.GetArrayElement(i));
        phones.push_back(std::move(phone));
    }
}

std::string EpcraContact::GetName() const
{
    // The separating space is added only when both parts are non-blank: Ann and Lee give Ann Lee,
    // Ann and an empty last name give Ann, and a blank first name of two spaces with Lee gives two
    // spaces then Lee.
    const bool both = !StringIsEmptyOrWhitespace(firstName) && !StringIsEmptyOrWhitespace(lastName);
    return firstName + (both ? " " : "") + lastName;
}

bool EpcraContact::IsEmpty() const
{
    // recordId and lastModified don't count, so a saved record with nothing typed is still empty.
    if (!StringIsEmptyOrWhitespace(firstName) || !StringIsEmptyOrWhitespace(lastName) ||
        !StringIsEmptyOrWhitespace(title) || !StringIsEmptyOrWhitespace(email) ||
        !StringIsEmptyOrWhitespace(parentCompanyDunAndBradstreet) || !mailingAddress.IsEmpty())
        return false;
    for (const std::string& type : contactTypes)
        if (!StringIsEmptyOrWhitespace(type))
            return false;
    for (const EpcraPhone& phone : phones)
        if (!phone.IsEmpty())
            return false;
    return true;
}

const std::vector<std::string>& EpcraContact::GetFieldNames() const
{
    // The columns of Contacts. After validationFlags, the extract and bind methods below walk the
    // same thirteen fields in this order, so a new column has to be added in all three places.
    static const std::vector<std::string> fields = {
        "validationFlags NUM",
        "recordId TEXT",
        "firstName TEXT",
        "lastName TEXT",
        "title TEXT",
        "email TEXT",
        "mailingAddressStreet TEXT",
        "mailingAddressCity TEXT",
        "mailingAddressState TEXT",
        "mailingAddressZipcode TEXT",
        "mailingAddressCountry TEXT",
        "contactTypes TEXT",
        "parentCompanyDunAndBradstreet TEXT",
        "lastModified TEXT",
    };
    return fields;
}

bool EpcraContact::IsDateField(const std::string& field) const
{
    // importDateTime counts as a date field although it is not one of the columns listed above.
    return field == "lastModified" || field == "importDateTime";
}

void EpcraContact::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    sqlite3_stmt* s = stmt.stmt;
    recordId = ExtractStringColumnNullAsEmpty(s);
    firstName = ExtractStringColumnNullAsEmpty(s);
    lastName = ExtractStringColumnNullAsEmpty(s);
    title = ExtractStringColumnNullAsEmpty(s);
    email = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.street = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.city = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.state = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.zipcode = ExtractStringColumnNullAsEmpty(s);
    mailingAddress.country = ExtractStringColumnNullAsEmpty(s);
    // The stored bar form is parsed back into the vector, replacing its contents.
    GetContactTypes(std::string(ExtractStringColumnNullAsEmpty(s)), contactTypes);
    parentCompanyDunAndBradstreet = ExtractStringColumnNullAsEmpty(s);
    lastModified = ExtractStringColumnNullAsEmpty(s);
}

bool EpcraContact::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, recordId);
    BindTextValue(stmt, firstName);
    BindTextValue(stmt, lastName);
    BindTextValue(stmt, title);
    BindTextValue(stmt, email);
    BindTextValue(stmt, mailingAddress.street);
    BindTextValue(stmt, mailingAddress.city);
    BindTextValue(stmt, mailingAddress.state);
    BindTextValue(stmt, mailingAddress.zipcode);
    BindTextValue(stmt, mailingAddress.country);
    BindTextValue(stmt, GetContactTypesString(contactTypes));
    BindTextValue(stmt, parentCompanyDunAndBradstreet);
    BindTextValue(stmt, lastModified);
    // All values are bound even without a recordId; the false result is the only sign of it.
    return !recordId.empty();
}

// Builds a phone prototype keyed on parentRecordId equal to this contact's id, in this contact's
// database, and loads the matching rows.
std::string EpcraContact::ReadChildRecords(sqlite3* db)
{
    EpcraPhone prototype;
    prototype.keyField1 = "parentRecordId";
    prototype.keyValue1 = recordId;
    prototype.databaseName = databaseName;
    DatabaseRecordsHolder rows;
    std::string status = prototype.ReadManyFromDatabase(db, rows);
    // Any status other than ok is returned as is, leaving the current phones untouched; on success
    // they are replaced.
    if (status != "ok")
        return status;
    phones.clear();
    for (auto& row : rows.records)
        phones.push_back(std::move(static_cast<EpcraPhone&>(*row)));
    return "ok";
}

std::string EpcraContact::GetContactTypesString(const std::vector<std::string>& types)
{
    // For Billing and Other this gives |Billing||Other|; an empty list gives an empty string.
    std::string stored;
    for (const std::string& type : types)
        stored += "|" + type + "|";
    return stored;
}

void EpcraContact::GetContactTypes(const std::string& stored, std::vector<std::string>& types)
{
    types.clear();
    // Trace for |Billing||Other|: inner bar pairs become ^, giving |Billing^Other|; the outer bars
    // are removed, giving Billing^Other; the split then yields Billing and Other, and blank pieces
    // are dropped.
    std::string text = CopyReplaceInString(stored, "||", "^", -1, true);
    ReplaceInString(&text, "|", "", -1, true);
    std::vector<std::string> pieces;
    StringSplit(text, pieces, "^");
    for (const std::string& piece : pieces)
        if (!StringIsEmptyOrWhitespace(piece))
            types.push_back(piece);
}

int EpcraContact::GetContactTypeForString(const std::string& name)
{
    for (const auto& entry : kContactTypeBits)
        if (strcmpnocase(entry.name, name.c_str()) == 0)
            return entry.bit;
    return 0;
}

void EpcraContact::RemoveDuplicateContactTypes()
{
    // Keeps the first spelling met, so Billing, billing, Other becomes Billing, Other, in the
    // original order.
    std::vector<std::string> kept;
    for (const std::string& type : contactTypes) {
        bool seen = false;
        for (const std::string& earlier : kept)
            seen = seen || StringsAreEqualCaseInsensitive(earlier, type);
        if (!seen)
            kept.push_back(type);
    }
    contactTypes = std::move(kept);
}

int EpcraContact::GetCombinedContactTypes() const
{
    int combined = 0;
    // Unknown names add 0, and repeated types set the same bit again, so duplicates don't change
    // the result.
    for (const std::string& type : contactTypes)
        combined |= GetContactTypeForString(type);
    return combined;
}

bool EpcraContact::Equals(const EpcraContact& other) const
{
    // Text fields compare exactly, case included.
    if (firstName != other.firstName || lastName != other.lastName || title != other.title || email != other.email ||
        parentCompanyDunAndBradstreet != other.parentCompanyDunAndBradstreet)
        return false;
    if (!mailingAddress.Equals(other.mailingAddress))
        return false;
    // Types are tested as a subset of the other's: order and repeats don't matter but case does,
    // so A equals A, B but not the other way round.
    const std::set<std::string> otherTypes(other.contactTypes.begin(), other.contactTypes.end());
    for (const std::string& type : contactTypes)
        if (!otherTypes.count(type))
            return false;
    std::set<std::string> otherPhones;
    for (const EpcraPhone& phone : other.phones)
        otherPhones.insert(phone.phoneType + phone.phoneNumber);
    for (const EpcraPhone& phone : phones)
        if (!otherPhones.count(phone.phoneType + phone.phoneNumber))
            return false;
    return true;
}
