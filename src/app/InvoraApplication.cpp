// InvoraApplication.cpp
//
// Construction of the application object, its start-up step and the small
// members that need no other subsystem.
#include "app/InvoraApplication.h"

#include <cctype>

ProductApplication* gProductApplication = nullptr;

InvoraApplication gQVF;

void ProductApplication::ShutDown() {}

InvoraApplication::InvoraApplication()
{
    gProductApplication = this;
}

std::string InvoraApplication::Init(const std::string& dataFolder)
{
    // The database and settings are opened here once they exist; nothing
    // else has to be ready before the operations run.
    (void)dataFolder;
    return "ok";
}

int InvoraApplication::GetDataReportingYear()
{
    return 2024;
}

bool InvoraApplication::IsNecState(const std::string& state)
{
    static const char* const kNecStates[] = {"AK", "CT", "MA", "ME", "NH", "RI", "VT", "GA"};
    for (const char* nec : kNecStates)
        if (state == nec)
            return true;
    return false;
}

std::string InvoraApplication::GetSimplifiedStringForImportAutoCorrect(const std::string& text)
{
    std::string simplified;
    simplified.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 0x80 || !std::isalnum(c))
            continue;
        simplified += static_cast<char>(std::tolower(c));
    }
    return simplified;
}
