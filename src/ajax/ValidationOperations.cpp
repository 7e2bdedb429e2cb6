// ValidationOperations.cpp
//
// The operation that runs a deferred whole-database revalidation: the
// application revalidates when an earlier large change marked the database;
// the reply says the check is over, or carries the failure's message.
#include "ajax/AjaxOperations.h"

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

bool HandleRevalidateDatabaseIfRequired(const std::string& /*operation*/, GenericTreeElement& /*request*/,
                                        GenericTreeElement& actions)
{
    const std::string status = gQVF.RevalidateDatabaseIfRequired();
    if (status != "ok") {
        AddShowErrorAction(actions, "RevalidateDatabaseIfRequired failed: " + CopyAndTrimString(status), nullptr, true);
        return true;
    }
    AddAction(actions, "revalidated-database-if-required");
    return true;
}
