// ProductConstants.h
//
// The product's names that folders, files and alert titles are built from,
// the record identifier mark, and the platform predicates.
#pragma once

const char* PRODUCT_NAME();
const char* PRODUCT_NAME_ONE_WORD();
const char* PRODUCT_DATA_FOLDER_LOCATION_FILE_NAME();
const char* PRODUCT_MACINTOSH_DATA_FOLDER_NAME_EXTENSION();
const char* PRODUCT_RECORD_ID_MARK();

// The server keeps the folder layout of its macOS bundle on every platform.
bool PlatformIsWindowsOS();
bool PlatformIsMacOSX();

// The port used when "port.txt" does not set one.
constexpr int kDefaultServerPort = 57808;
