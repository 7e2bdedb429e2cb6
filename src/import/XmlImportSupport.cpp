// XmlImportSupport.cpp
//
// The value checks of the XML import reader and its problem reporter. Outside
// a running import a problem is only logged.
#include "import/XmlImportSupport.h"

#include "util/Dates.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

std::string SaxPrintError(std::string message, const Poco::XML::Locator* locator, ImportProblemType type)
{
    PrintError(message);
    return message;
}

bool IsXmlBooleanString(const std::string& text)
{
    return text.empty() || text == "true" || text == "1" || text == "false" || text == "0";
}

bool IsXmlDateString(const std::string& text)
{
    return text.empty() || IsDateInStorageFormat(text);
}

bool IsXmlDateStringEquivalentToEmpty(const std::string& text)
{
    std::string compact;
    for (char c : CopyAndTrimString(text))
        if (c != ' ')
            compact += c;
    return compact == "--" || compact == "//";
}
