// SaveRecordEditsUpdateInfo.cpp
//
// The "update" object of "record-edits-saved": a corrected value, or the
// refusal with the stored value, each beside the value as typed.
#include "editing/SaveRecordEditsUpdateInfo.h"

#include "util/GenericTreeElement.h"

void SaveRecordEditsUpdateInfo::GetAsJson(GenericTreeElement& out) const
{
    if (!correctedValue.empty() && errorMessage.empty())
        out.SetObjectPropertyS("correctedValue",
                               correctedValue == kForceSendEmptyString ? std::string() : correctedValue);
    if (!errorMessage.empty()) {
        out.SetObjectPropertyS("errorMessage", errorMessage);
        out.SetObjectPropertyS("databaseValue", databaseValue);
    }
    if (!correctedValue.empty() || !errorMessage.empty())
        out.SetObjectPropertyS("originalValue", originalValue);
}
