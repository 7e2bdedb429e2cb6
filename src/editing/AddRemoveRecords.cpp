// AddRemoveRecords.cpp
//
// The single entry of the operations that save, add, delete, link or copy
// records and attachment files: the operation name picks its branch from one table,
// and each branch appends its reply action or one "show-error".
#include "app/InvoraApplication.h"

#include "ajax/AjaxOperations.h"
#include "editing/SaveRecordEditsRequest.h"
#include "util/GenericTreeElement.h"

namespace {

using Branch = void (InvoraApplication::*)(GenericTreeElement&, GenericTreeElement&);

}  // namespace

void InvoraApplication::HandleAjaxRequestAddRemoveRecords(const std::string& requestName, GenericTreeElement& request,
                                                          GenericTreeElement& actions)
{
    static const std::pair<const char*, Branch> kBranches[] = {
        {"SaveRecordEdits", &InvoraApplication::HandleAjaxRequestSaveRecordEdits},
        {"AddRecord", &InvoraApplication::HandleAjaxRequestAddRecord},
        {"DeleteSubRecords", &InvoraApplication::HandleAjaxRequestDeleteSubRecords},
        {"DeleteRecords", &InvoraApplication::HandleAjaxRequestDeleteRecords},
        {"LinkAssociatedRecords", &InvoraApplication::HandleAjaxRequestLinkAssociatedRecords},
        {"AddAttachmentFile", &InvoraApplication::HandleAjaxRequestAddAttachmentFile},
        {"DeleteAttachmentFile", &InvoraApplication::HandleAjaxRequestDeleteAttachmentFile},
        {"CopyChemical", &InvoraApplication::HandleAjaxRequestCopyChemical},
    };
    for (const auto& [name, branch] : kBranches)
        if (requestName == name) {
            (this->*branch)(request, actions);
            return;
        }
}

void InvoraApplication::HandleAjaxRequestSaveRecordEdits(GenericTreeElement& request, GenericTreeElement& actions)
{
    HandleSaveRecordEditsRequest(request, actions);
}

bool HandleAddRemoveRecords(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions)
{
    gQVF.HandleAjaxRequestAddRemoveRecords(operation, request, actions);
    return true;
}
