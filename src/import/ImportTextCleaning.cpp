// ImportTextCleaning.cpp
//
// Cleaning of one imported or typed text before it is stored: control bytes
// always go; the full clean-up also folds the text's lines into one line with
// single spaces, for the fields that are shown and reported on one line.
#include "app/InvoraApplication.h"

#include "util/TextHelpers.h"

namespace {

// Applies the replacement until the text no longer holds find, so that runs
// of any length collapse to one replacement.
void ReplaceUntilGone(std::string& value, const char* find, const char* replacement)
{
    while (value.find(find) != std::string::npos)
        ReplaceInString(&value, find, replacement, -1, true);
}

bool IsLineEndOrSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

// Whether the full clean-up would leave the text as it is: no byte below 32,
// no no-break space, no run of spaces and no space at either end. Most values
// are like that, and are then neither scanned again nor copied.
bool IsAlreadyClean(const std::string& value)
{
    if (!value.empty() && (value.front() == ' ' || value.back() == ' '))
        return false;
    char previous = 0;
    for (char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || (byte == 0xA0 && previous == '\xC2') || (c == ' ' && previous == ' '))
            return false;
        previous = c;
    }
    return true;
}

}  // namespace

void InvoraApplication::CleanImportString(std::string& value, bool full)
{
    if (full && IsAlreadyClean(value))
        return;
    // A NUL byte is removed like every other control byte: stopping at it, as
    // C string handling would, lets the control bytes behind it reach the
    // database.
    value.erase(std::remove_if(value.begin(), value.end(),
                               [](char c) {
                                   const unsigned char byte = static_cast<unsigned char>(c);
                                   return byte < 32 && byte != '\t' && byte != '\n' && byte != '\r';
                               }),
                value.end());
    if (!full)
        return;

    ReplaceInString(&value, "\xC2\xA0", " ", -1, true);  // UTF-8 no-break space
    ReplaceUntilGone(value, "\n\n", "\n");
    // A TAB alone at an end does not start the trim; it becomes a space below.
    if (!value.empty() && (IsLineEndOrSpace(value.front()) || IsLineEndOrSpace(value.back())))
        value = CopyAndTrimString(value);
    ReplaceInString(&value, "\n", ", ", -1, true);
    ReplaceInString(&value, "\r", "", -1, true);
    ReplaceInString(&value, "\t", " ", -1, true);
    ReplaceUntilGone(value, "  ", " ");
}
