// TestDevices.cpp
//
// Making the pseudo-terminal and the full device of the tests, and reading
// what was written to the pseudo-terminal.
#include "support/TestDevices.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool IsCharacterDevice(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Whether a write to path behaves as the device of the kind: taken by the
// null device, refused as full by the full one.
bool WritesAsKind(const std::string& path, MemoryDevice::Kind kind)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const char byte = 'x';
    const ssize_t written = ::write(fd, &byte, 1);
    const bool behaves = kind == MemoryDevice::Kind::null ? written == 1 : written < 0 && errno == ENOSPC;
    ::close(fd);
    return behaves;
}

}  // namespace

PseudoTerminal::PseudoTerminal()
{
    _master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (_master < 0)
        return;
    // The terminal's line settings are set through either side: raw, so that
    // no line feed becomes a carriage return and line feed.
    struct termios mode;
    bool ready = ::grantpt(_master) == 0 && ::unlockpt(_master) == 0 && ::tcgetattr(_master, &mode) == 0;
    if (ready) {
        ::cfmakeraw(&mode);
        ready = ::tcsetattr(_master, TCSANOW, &mode) == 0;
    }
    const char* name = ready ? ::ptsname(_master) : nullptr;
    if (!name) {
        ::close(_master);
        _master = -1;
        return;
    }
    _path = name;
    // Held open until Written, so that the reading goes on between writers:
    // a read ends with EIO once the last one has closed the device and
    // everything written has been read.
    _terminal = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (_terminal < 0) {
        ::close(_master);
        _master = -1;
        _path.clear();
        return;
    }
    // Read from the start: a writer blocks once the terminal's buffer is full.
    _reader = std::thread([this] {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(_master, buffer, sizeof buffer);
            if (got > 0)
                _bytes.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
    });
}

PseudoTerminal::~PseudoTerminal()
{
    EndReading();
    if (_master >= 0)
        ::close(_master);
}

void PseudoTerminal::EndReading()
{
    if (_terminal >= 0)
        ::close(_terminal);
    _terminal = -1;
    if (_reader.joinable())
        _reader.join();
}

std::string PseudoTerminal::Written()
{
    EndReading();
    return _bytes;
}

MemoryDevice::MemoryDevice(Kind kind, const std::string& folder)
{
    // The memory devices' numbers: 1, 3 for null and 1, 7 for full.
    const bool null = kind == Kind::null;
    const std::string owned = folder + (null ? "/null-device" : "/full-device");
    if (::mknod(owned.c_str(), S_IFCHR | 0666, ::makedev(1, null ? 3 : 7)) != 0)
        return;
    // A folder whose file system refuses device nodes (nodev) keeps the node unusable.
    if (WritesAsKind(owned, kind))
        _path = owned;
    else
        ::unlink(owned.c_str());
}

MemoryDevice::~MemoryDevice()
{
    if (!_path.empty())
        ::unlink(_path.c_str());
}

bool MemoryDevice::AreStillDevices() const
{
    return IsCharacterDevice(_path);
}
