// SaveRecordEditsUpdateInfo.h
//
// The outcome of saving one typed value, sent back to the record page inside
// "record-edits-saved": what was typed, what was stored instead, or why the
// value was refused and what is stored now.
#pragma once

#include <string>

class GenericTreeElement;

struct SaveRecordEditsUpdateInfo {
    // Stands for "the corrected number is empty"; it is never sent: the page
    // gets the empty text.
    static constexpr const char* kForceSendEmptyString = "^FORCE_SEND_EMPTY_STRING^";

    // Writes only what the page needs: nothing for a value stored as typed.
    void GetAsJson(GenericTreeElement& out) const;

    std::string originalValue;
    std::string correctedValue;
    std::string errorMessage;
    std::string databaseValue;
};
