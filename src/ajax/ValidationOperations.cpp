// ValidationOperations.cpp
//
// The operation that runs a deferred whole-database revalidation: the
// application revalidates when an earlier large change marked the database,
// and the reply says the check is over either way.
#include "ajax/AjaxOperations.h"

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "util/GenericTreeElement.h"

bool HandleRevalidateDatabaseIfRequired(const std::string& /*operation*/,
                                        GenericTreeElement& /*request*/,
                                        GenericTreeElement& actions)
{
    gQVF.RevalidateDatabaseIfRequired();
    AddAction(actions, "revalidated-database-if-required");
    return true;
}
