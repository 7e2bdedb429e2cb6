// ProductConstants.cpp
//
// The product's constant names and the platform predicates.
#include "util/ProductConstants.h"

const char* PRODUCT_NAME()
{
    return "Invora 2024";
}
const char* PRODUCT_NAME_ONE_WORD()
{
    return "Invora";
}
const char* PRODUCT_DATA_FOLDER_LOCATION_FILE_NAME()
{
    return "invora_2024_data.txt";
}
const char* PRODUCT_MACINTOSH_DATA_FOLDER_NAME_EXTENSION()
{
    // An empty string, so appending it to a name leaves the name unchanged.
    return "";
}
const char* PRODUCT_RECORD_ID_MARK()
{
    return "VR";
}

// Both answers are fixed at compile time: Windows is false and macOS is true on every host.
bool PlatformIsWindowsOS()
{
    return false;
}
bool PlatformIsMacOSX()
{
    return true;
}
