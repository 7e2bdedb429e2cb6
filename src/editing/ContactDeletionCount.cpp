// ContactDeletionCount.cpp
//
// "CountFacilitiesForContactToBeDeleted": before a contact link or its
// contact is deleted, the page asks how many facilities that contact is
// linked to, so that it can warn when the contact would be left alone. A
// failure is answered by its error alone, without the common tail.
#include "ajax/AjaxOperations.h"

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "records/EpcraContactLink.h"
#include "util/GenericTreeElement.h"

bool HandleCountFacilitiesForContactToBeDeleted(const std::string&, GenericTreeElement& request,
                                                GenericTreeElement& actions)
{
    EpcraContactLink link;
    link.keyField1 = "linkId";
    link.keyValue1 = request.O("contactLinksRecordId").GetAsString(true);
    const std::string status = link.ReadFromDatabase(gDB.db, true);
    if (status != "ok") {
        AddShowErrorAction(actions, "ReadFromDatabase() failed in CountFacilitiesForContactToBeDeleted: " + status,
                           nullptr, true);
        return false;
    }
    const LinkedIds* facilities = Cache::GetFacilitiesForContact(gDB.db, link.contactRecordId);
    if (!facilities) {
        AddShowErrorAction(actions,
                           "GetFacilitiesForContact() failed in CountFacilitiesForContactToBeDeleted: no facility is "
                           "linked to the contact " +
                               link.contactRecordId,
                           nullptr, true);
        return false;
    }
    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyI("n", static_cast<long long>(facilities->SpellingCount()));
    AddAction(actions, "counted-facilities-for-contact-to-be-deleted", "result", &result);
    return true;
}
