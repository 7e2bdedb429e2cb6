// CheckedZipArchive.h
//
// An archive opened for reading by libzip with its consistency check
// (ZIP_CHECKCONS), which compares every local header with its central
// directory entry: the check unzip and Python's zipfile leave out. Closing
// discards; nothing is ever written back.
#pragma once

#include <string>

#include <zip.h>

class CheckedZipArchive {
public:
    explicit CheckedZipArchive(const std::string& path)
    {
        int code = 0;
        archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (archive)
            return;
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        failure = "libzip refused " + path + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
    }
    ~CheckedZipArchive()
    {
        if (archive)
            zip_discard(archive);
    }
    CheckedZipArchive(const CheckedZipArchive&) = delete;
    CheckedZipArchive& operator=(const CheckedZipArchive&) = delete;

    zip_t* archive = nullptr;
    // libzip's reason when archive is null.
    std::string failure;
};
