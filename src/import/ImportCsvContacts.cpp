// ImportCsvContacts.cpp
//
// The people of a CSV or MER set, read last: contacts, the links between
// contacts and facilities (at most one per pair), and phones, which belong to
// a facility or to a contact read before them.
#include "import/ImportCsvReader.h"

#include "app/InvoraApplication.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraPhone.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// Tells whether an id was registered by the file of the named kind. recordIds[module] creates an
// empty set for a kind that has not been read yet, so the lookup then simply returns false.
bool IsRegistered(CsvImportState& run, const char* module, const std::string& id)
{
    return run.recordIds[module].count(id) != 0;
}

// ---- contacts -----------------------------------------------------------------

using Contact = EpcraContact;
using ContactAction = ImportCsvTableProcessor<Contact>::Action;

// Builds an action that copies the cell text into the given string member of the contact.
ContactAction ContactText(std::string Contact::*member)
{
    return [member](Contact& contact, std::string& value, CsvRowContext&) { contact.*member = value; };
}

// Builds an action that copies the cell text into the given field of the contact's mailing
// address.
ContactAction MailingText(std::string EpcraMailingAddress::*member)
{
    return [member](Contact& contact, std::string& value, CsvRowContext&) { contact.mailingAddress.*member = value; };
}

// The processor for the contacts file. Each row becomes one contact. Its id is registered for the
// link and phone files, which are read after it.
class ImportCsvContactsFileProcessor : public ImportCsvTableProcessor<Contact> {
public:
    std::string GetModuleName() override { return "Contacts"; }
    void GetFileNames(std::vector<std::string>& names) override { names = {"Tier2Contacts.csv"}; }
    CsvFieldType GetStartingField() override { return 347; }

protected:
    // Only the record id column is required. It is named "ContactRecordID" in MER and "RecordId"
    // in plain CSV.
    std::vector<std::string> RequiredNames(bool mer) override { return {mer ? "ContactRecordID" : "RecordId"}; }
    // Counts every contact row as it starts. This file has no step that takes the count back.
    void BeginRow(Contact&, CsvRowContext&) override { ++gQVF._importRecordCounts.contacts; }
    // Runs after every column of the row is read, so the autocorrections see the complete address
    // and contact before the id is checked.
    void EndRow(Contact& contact, CsvRowContext& row) override
    {
        InvoraApplication::ImportAutoCorrectMailingAddress(contact.mailingAddress, false, true);
        InvoraApplication::ImportAutoCorrectContact(contact);
        // A contact without an id is reported and dropped. Its other columns are still corrected
        // above, but the corrections are discarded with the row.
        if (!contact.recordId.empty())
            return;
        CsvPrintError(row.run, "the contact has an <b>empty record ID</b> and will not be imported", row.moduleName,
                      row.lineNumber, kImportProblemEmptyRecordId);
        row.skipRecord = true;
    }

private:
    std::vector<Column> MakeColumns() const override
    {
        const Action recordId = [](Contact& contact, std::string& value, CsvRowContext& row) {
            // The id is normalised with "CTVR" passed and then registered in "contacts", so link
            // rows and phone rows read later can find this contact.
            contact.recordId = ReadCsvRecordId(row.run, row.moduleName, "CTVR", value, row.lineNumber);
            row.run.recordIds["contacts"].insert(contact.recordId);
        };
        // The mailing state goes through the state autocorrection, unlike the other address parts,
        // which are copied as they stand.
        const Action state = [](Contact& contact, std::string& value, CsvRowContext&) {
            contact.mailingAddress.state = InvoraApplication::ImportAutoCorrectState(value);
        };
        // Each type column adds one entry, an empty cell an empty one; the
        // repeats are removed when the row is complete.
        const Action type = [](Contact& contact, std::string& value, CsvRowContext&) {
            contact.contactTypes.push_back(InvoraApplication::ImportAutoCorrectContactType(value));
        };
        const Action lastModified = [](Contact& contact, std::string& value, CsvRowContext& row) {
            SetCsvLastModified(row.run, contact.lastModified, value, row.moduleName, row.lineNumber);
        };
        // Each field accepts its CSV and its MER column name. Each of the four type columns, in
        // either form, adds one entry to contactTypes.
        return {
            {"RecordId", recordId},
            {"ContactRecordID", recordId},
            {"FirstName", ContactText(&Contact::firstName)},
            {"LastName", ContactText(&Contact::lastName)},
            {"Title", ContactText(&Contact::title)},
            {"Email", ContactText(&Contact::email)},
            {"CoEmail", ContactText(&Contact::email)},
            {"MailingAddress", MailingText(&EpcraMailingAddress::street)},
            {"CoMailAddress", MailingText(&EpcraMailingAddress::street)},
            {"MailingCity", MailingText(&EpcraMailingAddress::city)},
            {"CoMailCity", MailingText(&EpcraMailingAddress::city)},
            {"MailingState", state},
            {"CoMailState", state},
            {"MailingZip", MailingText(&EpcraMailingAddress::zipcode)},
            {"CoMailZip", MailingText(&EpcraMailingAddress::zipcode)},
            {"MailingCountry", MailingText(&EpcraMailingAddress::country)},
            {"CoMailCountry", MailingText(&EpcraMailingAddress::country)},
            {"ContactType1", type},
            {"Contact1Type", type},
            {"ContactType2", type},
            {"Contact2Type", type},
            {"ContactType3", type},
            {"Contact3Type", type},
            {"ContactType4", type},
            {"Contact4Type", type},
            {"ParentCompanyDunAndBradstreet", ContactText(&Contact::parentCompanyDunAndBradstreet)},
            {"DunAndBradstreet", ContactText(&Contact::parentCompanyDunAndBradstreet)},
            {"LastModified", lastModified},
            {"ModificationDate", lastModified},
        };
    }
};

// ---- contact links --------------------------------------------------------------

using Link = EpcraContactLink;
using LinkAction = ImportCsvTableProcessor<Link>::Action;

// A link to a record that was not read is reported; one to a record that was
// dropped as empty goes with it silently.
LinkAction LinkReference(std::string Link::*member, const char* module, const char* message)
{
    // The reference id is stored first, so EndRow can still check it for emptiness when this
    // action drops the row.
    return [member, module, message](Link& link, std::string& value, CsvRowContext& row) {
        link.*member = ReadCsvReferenceId(value);
        const std::string& id = link.*member;
        // An empty id is not reported here; EndRow reports empty ids together. A non-empty id that
        // the named kind never registered is reported and drops the row.
        if (!id.empty() && !IsRegistered(row.run, module, id)) {
            CsvPrintError(row.run, message + id + "</b>", row.moduleName, row.lineNumber,
                          kImportProblemMissingReferencedRecord);
            row.skipRecord = true;
        }
        // This check runs after the report above, so it can only add a silent drop. It never
        // clears a drop set by the report.
        if (row.run.skippedEmptyRecordIds.count(id) != 0)
            row.skipRecord = true;
    };
}

// The processor for the links between contacts and facilities. Each row names a contact, a
// facility and its own link id. The contacts and facilities files must both have been read before
// it.
class ImportCsvContactsLinkFileProcessor : public ImportCsvTableProcessor<Link> {
public:
    std::string GetModuleName() override { return "ContactsLink"; }
    void GetFileNames(std::vector<std::string>& names) override { names = {"Tier2ContactsLink.csv"}; }
    CsvFieldType GetStartingField() override { return 376; }

protected:
    // In MER the facility column is "OtherRecordId" and the link id column is "RecordKey". Plain
    // CSV uses "FacilityRecordId" and "LinkID".
    std::vector<std::string> RequiredNames(bool mer) override
    {
        if (mer)
            return {"ContactRecordId", "OtherRecordId", "RecordKey"};
        return {"ContactRecordId", "FacilityRecordId", "LinkID"};
    }
    void EndRow(Link& link, CsvRowContext& row) override
    {
        // All three ids are needed. Rows that fail here return before the pair set, so an
        // incomplete row never takes up a contact and facility pair.
        if (link.linkId.empty() || link.contactRecordId.empty() || link.facilityRecordId.empty()) {
            CsvPrintError(row.run,
                          "the contact link has one or more <b>empty record IDs</b>, the contact link will not be "
                          "imported",
                          row.moduleName, row.lineNumber, kImportProblemEmptyRecordId);
            row.skipRecord = true;
            return;
        }
        // One link per contact and facility: a second row for the same pair
        // is dropped without a message.
        if (!_linkedPairs.insert({link.contactRecordId, link.facilityRecordId}).second)
            row.skipRecord = true;
    }

private:
    std::vector<Column> MakeColumns() const override
    {
        // One action serves both facility column names, so the check against the "facilities" set
        // is the same in MER and plain CSV.
        const Action facility = LinkReference(&Link::facilityRecordId, "facilities",
                                              "contact link references a <b>facility that is not present: ");
        // Link ids are not registered in recordIds, because none of the readers shown looks links
        // up.
        const Action linkId = [](Link& link, std::string& value, CsvRowContext& row) {
            // Registering the identifier moves its year, as for every record.
            link.linkId = ReadCsvRecordId(row.run, row.moduleName, "CKVR", value, row.lineNumber);
        };
        // The contact column has the same name, "ContactRecordId", in both forms, so it appears
        // once.
        return {
            {"ContactRecordId",
             LinkReference(&Link::contactRecordId, "contacts",
                           "contact link references a <b>contact that is not present: ")},
            {"FacilityRecordId", facility},
            {"OtherRecordId", facility},
            {"LinkID", linkId},
            {"RecordKey", linkId},
        };
    }

    // Contact and facility id pairs already accepted by this processor. It lives as long as the
    // processor, so pairs stay unique across all rows the processor reads.
    RecordIdPairSet _linkedPairs;
};

// ---- phones ---------------------------------------------------------------------

using Phone = EpcraPhone;

// The processor for the phones file. Each phone belongs either to a facility or to a contact, and
// both of those files are read before it.
class ImportCsvPhonesFileProcessor : public ImportCsvTableProcessor<Phone> {
public:
    std::string GetModuleName() override { return "Phones"; }
    // Either the singular or the plural file name is accepted.
    void GetFileNames(std::vector<std::string>& names) override { names = {"Tier2Phone.csv", "Tier2Phones.csv"}; }
    CsvFieldType GetStartingField() override { return 381; }

protected:
    // The phone's own id column is "RecordKey" in MER and "RecordId" in plain CSV.
    // "ParentRecordId" is required in both.
    std::vector<std::string> RequiredNames(bool mer) override
    {
        return {mer ? "RecordKey" : "RecordId", "ParentRecordId"};
    }
    // A phone still lacking its ids after all its columns is dropped, with "phone" as the wording
    // of the message.
    void EndRow(Phone& phone, CsvRowContext& row) override { SkipCsvRowWithoutIds(phone, row, "phone"); }

private:
    std::vector<Column> MakeColumns() const override
    {
        // Phone ids are normalised with "PHVR" passed, but they are not registered, since nothing
        // shown refers to a phone.
        const Action recordId = [](Phone& phone, std::string& value, CsvRowContext& row) {
            phone.recordId = ReadCsvRecordId(row.run, row.moduleName, "PHVR", value, row.lineNumber);
        };
        // The parent may be a facility or a contact, so both registered sets are tried. An empty
        // parent passes here and is left to the check in EndRow.
        const Action parent = [](Phone& phone, std::string& value, CsvRowContext& row) {
            phone.parentRecordId = ReadCsvReferenceId(value);
            const std::string& id = phone.parentRecordId;
            if (id.empty() || IsRegistered(row.run, "facilities", id) || IsRegistered(row.run, "contacts", id))
                return;
            CsvPrintError(row.run,
                          "phone " + phone.recordId +
                              " references a <b>facility or contact that is not present: " + id + "</b>",
                          row.moduleName, row.lineNumber, kImportProblemMissingReferencedRecord);
            row.skipRecord = true;
        };
        const Action number = [](Phone& phone, std::string& value, CsvRowContext&) { phone.phoneNumber = value; };
        // The phone type goes through the application's autocorrection; the number is kept as
        // typed.
        const Action type = [](Phone& phone, std::string& value, CsvRowContext&) {
            phone.phoneType = InvoraApplication::ImportAutoCorrectPhoneType(value);
        };
        const Action lastModified = [](Phone& phone, std::string& value, CsvRowContext& row) {
            SetCsvLastModified(row.run, phone.lastModified, value, row.moduleName, row.lineNumber);
        };
        // Each field accepts its CSV and its MER column name.
        return {
            {"RecordId", recordId},
            {"RecordKey", recordId},
            {"ParentRecordId", parent},
            {"PhoneNumber", number},
            {"Phone", number},
            {"PhoneType", type},
            {"Type", type},
            {"LastModified", lastModified},
            {"PhLastModified", lastModified},
        };
    }
};

}  // namespace

// Factory that hands the contacts processor to the reader as its base type.
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvContactsFileProcessor()
{
    return std::make_unique<ImportCsvContactsFileProcessor>();
}

// Factory that hands the contact-link processor to the reader. Each call makes a new instance with
// an empty set of linked pairs.
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvContactsLinkFileProcessor()
{
    return std::make_unique<ImportCsvContactsLinkFileProcessor>();
}

// Factory that hands the phones processor to the reader as its base type.
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvPhonesFileProcessor()
{
    return std::make_unique<ImportCsvPhonesFileProcessor>();
}
