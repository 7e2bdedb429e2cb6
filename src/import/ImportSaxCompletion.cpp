// ImportSaxCompletion.cpp
//
// What happens when an element of the XML data-standard file ends: its record
// is tied to its owner, its parts are copied into the record that holds them,
// values are corrected, and the record is written to the staging database when
// its dataset is the best one. Children reach the database before their owner.
#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "import/ImportSaxReader.h"
#include "records/XmlValueChecks.h"

namespace {

const struct PartEnd {
    SaxElement element;
    void (*end)(SaxReaderState& s);
} kPartEnds[] = {
    {SaxElement::streetAddress, [](SaxReaderState& s) { s.facility.streetAddress = s.streetAddress; }},
    {SaxElement::mailingAddress,
     [](SaxReaderState& s) {
         // EndElement pops the element before its end action runs, so Ancestor(0) here is the
         // element that held mailingAddress, not mailingAddress itself. A mailingAddress directly
         // inside contact goes to the contact, and one anywhere else goes to the facility.
         const bool ofContact = s.Ancestor(0) == SaxElement::contact;
         // The address is corrected before it is copied, so the record receives the corrected
         // version. The second argument is true for a facility's address and false for a
         // contact's.
         InvoraApplication::ImportAutoCorrectMailingAddress(s.mailingAddress, !ofContact, true);
         if (ofContact)
             s.contact.mailingAddress = s.mailingAddress;
         else
             s.facility.mailingAddress = s.mailingAddress;
     }},
    {SaxElement::latLong, [](SaxReaderState& s) { s.facility.latLong = s.latLong; }},
    {SaxElement::hazard,
     [](SaxReaderState& s) {
         // An unknown or missing category is -1, which SetHazard ignores.
         s.chemical.SetHazard(s.hazardIndex, s.hazardValue != 0);
     }},
    {SaxElement::amount, [](SaxReaderState& s) { s.storageLocation.amount = s.amount; }},
    {SaxElement::componentPercentage,
     [](SaxReaderState& s) { s.mixtureComponent.componentPercentage = s.componentPercentage; }},
    {SaxElement::contactType, [](SaxReaderState& s) { s.contact.contactTypes.push_back(s.contactType); }},
};

// The state fields of a facility or chemical of the given state: dropped with
// a problem when the state has none, else corrected and stored.
template <class Fields, class Owner, class Correct>
void CompleteStateFields(MySaxContentHandler& handler, Fields& fields, Owner& owner, const std::string& state,
                         const char* kind, const char* saveFailure, Correct correct)
{
    // The reader state shared by every element of the run, reached through the handler.
    SaxReaderState& s = handler.Run();
    // A state whose type has no state fields drops the fields whatever they hold. A problem is
    // reported only when something was actually read, so an empty set is dropped silently.
    if (!Fields::StateHasStateFields(state)) {
        if (!fields.IsEmpty())
            SaxPrintError(s, "<b>Ignoring " + std::string(kind) + " state fields for " + state + ".</b>",
                          handler.Locator(), kImportProblemUnsupportedStateFields);
        return;
    }
    // The fields are tied to the owner's record identifier as it stands after registration at the
    // owner's start, and they carry the owner's state.
    fields.parentRecordId = owner.recordId;
    fields.state = state;
    // Receives the name of each field that the correction emptied. Each name becomes its own
    // problem below.
    std::vector<std::string> cleared;
    (gQVF.*correct)(fields, s.DatasetYear(), owner, cleared);
    for (const std::string& name : cleared)
        SaxPrintError(s,
                      "<b>" + state + " " + kind + " state field " + name + " had an invalid value and was cleared</b>",
                      handler.Locator(), kImportProblemStateFieldValue);
    // Correction and its problems happen for every dataset, but only a dataset for which
    // BestYearHolds is written. Writing uses update-or-add, not the plain add that Write uses.
    if (s.BestYearHolds() && fields.UpdateOrAddToDatabase(s.db) != "ok")
        SaxPrintError(s, saveFailure, handler.Locator(), kImportProblemDatabaseWrite);
}

}  // namespace

// Returns true only when the record was added. A dataset for which BestYearHolds is false returns
// false without a problem, and a failed write returns false after reporting one. EndAttachment
// relies on this to skip the file copy.
bool MySaxContentHandler::Write(DatabaseRecord& record, const char* failure)
{
    SaxReaderState& s = _run;
    if (!s.BestYearHolds())
        return false;
    if (record.AddToDatabase(s.db) == "ok")
        return true;
    SaxPrintError(_run, failure, _locator, kImportProblemDatabaseWrite);
    return false;
}

// Runs last in EndElement, after the element has been popped and its child counts checked. An
// element found in the part table is handled by its entry alone, and the branches below never see
// it.
void MySaxContentHandler::EndElementAction(SaxElement element)
{
    SaxReaderState& s = _run;
    // Built once, on the first element end, from the part table.
    static const auto partEnds = EntriesByElement(kPartEnds);
    // Null for every element with no part entry.
    if (const PartEnd* part = partEnds[SaxElementIndex(element)]) {
        part->end(s);
        return;
    }
    if (element == SaxElement::facility)
        EndFacility();
    else if (element == SaxElement::chemical)
        EndChemical();
    else if (element == SaxElement::contact)
        EndContact();
    else if (element == SaxElement::phone)
        EndPhone();
    else if (element == SaxElement::contactId)
        EndContactId();
    else if (element == SaxElement::attachment)
        EndAttachment();
    else if (element == SaxElement::facilityId)
        EndFacilityId();
    else if (element == SaxElement::stateField) {
        // A stateField counts only when its parent is stateFields. The owner is the next element
        // up, Ancestor(1), which is the facility or chemical in progress.
        if (s.Ancestor(0) == SaxElement::stateFields) {
            const SaxElement owner = s.Ancestor(1);
            if (owner == SaxElement::facility)
                s.facility.stateFieldsFacilities.SetFromXmlFieldNameAndValue(s.stateFieldName, s.stateFieldValue, this);
            else if (owner == SaxElement::chemical)
                s.chemical.stateFieldsChemicals.SetFromXmlFieldNameAndValue(s.stateFieldName, s.stateFieldValue, this);
        }
        // The name and value are cleared in every case, so a stateField in an unexpected place
        // never carries its values into the next one.
        s.stateFieldName.clear();
        s.stateFieldValue.clear();
    } else if (element == SaxElement::storageLocation) {
        // An empty storage location is only logged. It gets no parent and is never written.
        if (s.storageLocation.IsEmpty()) {
            SaxPrintError(_run, "skipping empty storage location record " + s.storageLocation.recordId, _locator,
                          kImportProblemLogOnly);
            return;
        }
        // The owner is the chemical in progress; its end, which writes the chemical, comes later.
        s.storageLocation.parentRecordId = s.chemical.recordId;
        Write(s.storageLocation, "unable to write storage location");
    } else if (element == SaxElement::mixtureComponent) {
        if (s.mixtureComponent.IsEmpty()) {
            SaxPrintError(_run, "skipping empty mixture component record " + s.mixtureComponent.recordId, _locator,
                          kImportProblemLogOnly);
            return;
        }
        // As with storage locations, the parent is the chemical whose element encloses this one.
        s.mixtureComponent.parentRecordId = s.chemical.recordId;
        Write(s.mixtureComponent, "unable to write mixture component");
    }
}

void MySaxContentHandler::EndFacility()
{
    SaxReaderState& s = _run;
    // Progress advances once per facility and once per contact, the two top-level records of the
    // file.
    UpdateSaxProgress(_run);
    // The state comes from the facility's street address, which was copied into the facility when
    // its streetAddress element ended. The same value drives both the state fields and the county
    // correction.
    const std::string state = s.facility.streetAddress.state;
    CompleteStateFields(*this, s.facility.stateFieldsFacilities, s.facility, state, "facility",
                        "unable to save facility state fields",
                        &InvoraApplication::ImportAutoCorrectStateFieldsFacilities);
    // The county is corrected against the state before the facility is written.
    s.facility.county = gQVF.ImportAutoCorrectCounty(state, s.facility.county);
    Write(s.facility, "unable to write facility");
    // Later problems no longer name this facility.
    s.facility.facilityName.clear();
}

void MySaxContentHandler::EndChemical()
{
    SaxReaderState& s = _run;
    // A chemical's owner is the facility in progress. Its state fields use that facility's state,
    // because a chemical has no address of its own.
    s.chemical.parentRecordId = s.facility.recordId;
    CompleteStateFields(*this, s.chemical.stateFieldsChemicals, s.chemical, s.facility.streetAddress.state, "chemical",
                        "unable to write chemical state fields",
                        &InvoraApplication::ImportAutoCorrectStateFieldsChemicals);
    Write(s.chemical, "unable to write chemical");
    // As with the facility, clearing the name keeps later problems from naming this chemical.
    s.chemical.chemName.clear();
}

void MySaxContentHandler::EndContact()
{
    SaxReaderState& s = _run;
    UpdateSaxProgress(_run);
    // The contact is corrected in place before it is written. Afterwards, its names are cleared so
    // later problems do not name it.
    InvoraApplication::ImportAutoCorrectContact(s.contact);
    Write(s.contact, "unable to write contact");
    s.contact.firstName.clear();
    s.contact.lastName.clear();
}

void MySaxContentHandler::EndPhone()
{
    SaxReaderState& s = _run;
    // An empty phone is only logged and never written.
    if (s.phone.IsEmpty()) {
        SaxPrintError(_run, "skipping empty phone record " + s.phone.recordId, _locator, kImportProblemLogOnly);
        return;
    }
    // Read after the pop, so parent is the element that held the phone. A phone directly in
    // facility belongs to the facility; a phone whose grandparent is contact, for example
    // contact/phones/phone, belongs to the contact.
    const SaxElement parent = s.Ancestor(0);
    const SaxElement grandparent = s.Ancestor(1);
    if (parent == SaxElement::facility) {
        s.phone.parentRecordId = s.facility.recordId;
        Write(s.phone, "unable to write phone");
    } else if (grandparent == SaxElement::contact) {
        s.phone.parentRecordId = s.contact.recordId;
        Write(s.phone, "unable to write phone");
    } else {
        // Any other placement is reported with the grandparent's name and not written.
        SaxPrintError(_run, "phone element appeared in an unknown context: " + s.AncestorName(1), _locator,
                      kImportProblemXmlStructure);
    }
}

void MySaxContentHandler::EndContactId()
{
    SaxReaderState& s = _run;
    // The link always takes the facility in progress, even for a dataset that is not written.
    s.contactLink.facilityRecordId = s.facility.recordId;
    if (!s.BestYearHolds())
        return;
    // A contact named twice by one facility is linked once.
    if (!s.contactsOfFacility.insert(s.contactLink.contactRecordId).second)
        return;
    // The duplicate check runs only for datasets that are written, so skipped datasets never fill
    // the set. The set is emptied at each facility start.
    Write(s.contactLink, "unable to save contact link");
}

void MySaxContentHandler::EndAttachment()
{
    SaxReaderState& s = _run;
    s.attachment.parentRecordId = s.facility.recordId;
    // A row that was not staged brings no file along.
    if (!Write(s.attachment, "unable to write attachment record"))
        return;
    // Attachment file names are looked up in the folder that holds the import file.
    const std::string importFolder = Poco::Path(s.filePath).parent().toString();
    // Both the facility identifier as read from the file and its registered form are passed, along
    // with the current position for problems.
    gQVF.CopyImportAttachment(importFolder, s.attachment.fileName, s.facilityOriginalId, s.facility.recordId,
                              s.facility.facilityName, s.attachmentCopyFolderPath, Line(), Column(), s.outputFile);
}

void MySaxContentHandler::EndFacilityId()
{
    SaxReaderState& s = _run;
    // An empty facility ID is only logged and never written.
    if (s.facilityId.IsEmpty()) {
        SaxPrintError(_run, "skipping empty facility ID record " + s.facilityId.recordId, _locator,
                      kImportProblemLogOnly);
        return;
    }
    // Files of earlier years may carry NAICS 2017 codes that 2022 retired.
    if (s.facilityId.type == "NAICS" && s.DatasetYear() < 2024)
        InvoraApplication::ImportAutoCorrectNaicsCode(s.facilityId.id, s.facilityId.description);
    // The owner is the facility in progress, whose end comes later.
    s.facilityId.parentRecordId = s.facility.recordId;
    Write(s.facilityId, "unable to write facility ID");
}
