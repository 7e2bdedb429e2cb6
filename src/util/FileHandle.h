// FileHandle.h
//
// The one owner of a stdio FILE*: closed when the handle goes out of scope.
// Where the close can fail in a way that matters (a file being written),
// release the pointer and check std::fclose yourself.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
    void operator()(FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};

using FileHandle = std::unique_ptr<FILE, FileCloser>;
