// EpcraContactXml.cpp
//
// The contact element of the XML submission file: names, mailing address,
// contact types as separate names, the parent company's number, phones.
#include "records/EpcraContact.h"

#include "export/ExportFiles.h"
#include "util/TextHelpers.h"

// The contact element opens with its recordId attribute and closes on the last line, so every line
// written between nests inside it.
void EpcraContact::WriteToXmlFile(ExportFiles& files, PhonesByOwner* phonesByContact)
{
    AddExportXmlTaggedLineOpener(files, "contact", "recordid", recordId);
    AddExportXmlTaggedLine(files, "firstName", firstName);
    AddExportXmlTaggedLine(files, "lastName", lastName);
    AddExportXmlTaggedLine(files, "title", title);
    AddExportXmlTaggedLine(files, "email", email);
    // The mailing address is always written as a nested element with all five parts, even when
    // they are empty.
    AddExportXmlTaggedLineOpener(files, "mailingAddress");
    AddExportXmlTaggedLine(files, "street", mailingAddress.street);
    AddExportXmlTaggedLine(files, "city", mailingAddress.city);
    AddExportXmlTaggedLine(files, "state", mailingAddress.state);
    AddExportXmlTaggedLine(files, "zipcode", mailingAddress.zipcode);
    AddExportXmlTaggedLine(files, "country", mailingAddress.country);
    AddExportXmlTaggedLineCloser(files, "mailingAddress");
    // A contact without types gets no contactTypes wrapper at all; otherwise each type becomes its
    // own contactType line, in list order.
    if (!contactTypes.empty()) {
        AddExportXmlTaggedLineOpener(files, "contactTypes");
        for (std::string& type : contactTypes)
            AddExportXmlTaggedLine(files, "contactType", type);
        AddExportXmlTaggedLineCloser(files, "contactTypes");
    }
    // A parent company number that is empty or only whitespace is left out entirely rather than
    // written as an empty tag.
    if (!StringIsEmptyOrWhitespace(parentCompanyDunAndBradstreet))
        AddExportXmlTaggedLine(files, "parentCompanyDunAndBradstreet", parentCompanyDunAndBradstreet);
    // Phones are looked up by the contact's recordId. A null map, or a contact absent from it,
    // writes no phones element; a contact present with an empty list writes an empty phones
    // element.
    if (phonesByContact) {
        auto phones = phonesByContact->find(recordId);
        if (phones != phonesByContact->end()) {
            AddExportXmlTaggedLineOpener(files, "phones");
            for (EpcraPhone& phone : phones->second) {
                AddExportXmlTaggedLineOpener(files, "phone", "recordid", phone.recordId);
                AddExportXmlTaggedLine(files, "phoneNumber", phone.phoneNumber);
                AddExportXmlTaggedLine(files, "phoneType", phone.phoneType);
                AddExportXmlTaggedLineCloser(files, "phone");
            }
            AddExportXmlTaggedLineCloser(files, "phones");
        }
    }
    // lastModified is written only when set, as the last child before the contact element closes.
    if (!lastModified.empty())
        AddExportXmlTaggedLineCopy(files, "lastModified", lastModified);
    AddExportXmlTaggedLineCloser(files, "contact");
}
