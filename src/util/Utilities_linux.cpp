// Utilities_linux.cpp
//
// The platform layer on Linux: alerts go to standard error and the log, UUIDs
// come from POCO, the bundle is found from /proc/self/exe, and files are
// opened or revealed with xdg-open started directly (no shell).
#include "util/Utilities_linux.h"

#include "util/Log.h"

#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Process.h>
#include <Poco/String.h>
#include <Poco/UUIDGenerator.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The first executable named xdg-open on PATH, or the empty string.
std::string FindXdgOpen()
{
    std::string path = Poco::Environment::get("PATH", "/usr/local/bin:/usr/bin:/bin");
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        std::string folder = path.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/xdg-open";
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

// Starts xdg-open on the target with an argument vector and does not wait for
// it: the desktop keeps the opened application, not us.
std::string LaunchXdgOpen(const std::string& target)
{
    std::string program = FindXdgOpen();
    if (program.empty())
        return "error";
    try {
        Poco::Process::Args args{target};
        Poco::ProcessHandle handle = Poco::Process::launch(program, args);
        // xdg-open hands the file to the desktop and ends quickly; reap it
        // so that no zombie stays behind for the rest of the run.
        std::thread([handle]() mutable {
            try {
                handle.wait();
            } catch (...) {
            }
        }).detach();
        return "ok";
    } catch (const Poco::Exception& e) {
        PrintError("LaunchXdgOpen() could not start " + program + ": " + e.displayText());
        return "error";
    }
}

bool PathExists(const std::string& path)
{
    try {
        return !path.empty() && Poco::File(path).exists();
    } catch (const Poco::Exception&) {
        return false;
    }
}

}  // namespace

int MacOsAlert(const std::string& title, const std::string& text)
{
    std::string line = "ALERT: " + title + ": " + text;
    PrintMessage(line, kPrintTimePrefix);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return 0;
}

std::string RevealFileInFolder(const std::string& path)
{
    if (!PathExists(path))
        return "error";
    Poco::Path file(path);
    return LaunchXdgOpen(file.parent().toString());
}

std::string MacSystemUtilities::GenerateUuid()
{
    return Poco::toUpper(Poco::UUIDGenerator::defaultGenerator().createRandom().toString());
}

std::string MacSystemUtilities::GetPathToThisExecutable()
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return "";
    Poco::Path executable(std::string(buffer.data(), static_cast<size_t>(length)));
    // <bundle>/Contents/MacOS/<executable>: the bundle is three levels up.
    Poco::Path bundle = executable.parent().parent().parent();
    std::string text = bundle.toString();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string MacSystemUtilities::OpenMacFileWithDefaultApplication(const std::string& path)
{
    if (!PathExists(path))
        return "error";
    return LaunchXdgOpen(path);
}

unsigned ProcessorsAvailable()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    return std::max(1u, std::thread::hardware_concurrency());
}
