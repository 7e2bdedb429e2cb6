// FileSizeLimit.h
//
// A file size limit for this process while the object lives: every write past
// it fails (SIGXFSZ ignored, so the write answers EFBIG), as on a full disk.
#pragma once

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        _set = ::getrlimit(RLIMIT_FSIZE, &_saved) == 0;
        struct rlimit small = _saved;
        small.rlim_cur = bytes;
        _set = _set && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (_set)
            ::setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool IsSet() const { return _set; }

private:
    struct rlimit _saved {};
    void (*_previousHandler)(int) = SIG_DFL;
    bool _set = false;
};
