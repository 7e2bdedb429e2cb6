// Log.cpp
//
// The log lines, the millisecond clock every timing uses, the optional copy of
// the log into the data folder, and the redirection of standard output and
// standard error to files there once the server has started.

#include "util/Log.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "util/ChunkedFile.h"

namespace {

// The data folder and whether the log is copied into it. Guarded by a mutex
// because the frame sets the folder while handler threads may already log.
std::mutex gDataFolderMutex;
std::string gDataFolderPath;
bool checkedForFlagFile = false;
bool flagFileExists = false;

// Serialises the appends to "outputFile.txt".
std::mutex gOutputFileLock;

// The one stopwatch of the process, in milliseconds since the clock origin;
// 64 bits, as an int would turn negative after 24.8 days of uptime.
std::atomic<long long> printMessageStartTicks{0};

Poco::Path DataFolderFile(const std::string& folder, const char* name)
{
    Poco::Path path(folder);
    path.makeDirectory();
    path.setFileName(name);
    return path;
}

bool DataFolderFileExists(const std::string& folder, const char* name)
{
    try {
        return Poco::File(DataFolderFile(folder, name)).exists();
    } catch (...) {
        return false;  // an unreadable folder counts as "no flag file"
    }
}

// Points the stream's descriptor at the file. dup2 swaps the descriptor in
// one step, so a line that another thread writes at that moment lands in the
// old target or the new one, never in neither (freopen and setvbuf leave a
// window in which a line can be lost); a file that cannot be opened leaves the
// stream as it was. Every log line is flushed as it is written, so the stream
// needs no buffering of its own.
void RedirectStream(FILE* stream, const Poco::Path& path)
{
    int fd = ::open(path.toString().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::fflush(stream);
    ::dup2(fd, fileno(stream));
    ::close(fd);
}

std::string FormatLine(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

}  // namespace

long long MyGetTickCount()
{
    // The origin is set by the first call; a steady clock keeps log times
    // monotonic when the wall clock is adjusted.
    static std::atomic<long long> startMicroseconds{0};
    long long now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    long long expected = 0;
    if (startMicroseconds.compare_exchange_strong(expected, now))
        return 0;
    return static_cast<long long>((now - expected) / 1000.0);
}

void SetLogDataFolderPath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(gDataFolderMutex);
    gDataFolderPath = path;
}

std::string GetLogDataFolderPath()
{
    std::lock_guard<std::mutex> guard(gDataFolderMutex);
    return gDataFolderPath;
}

void OutputDebugStringA(const char* text)
{
    std::printf("%s", text);
    std::fflush(stdout);
}

void PrintMessage(const char* text)
{
    OutputDebugStringA(text);

    std::string folder;
    {
        std::lock_guard<std::mutex> guard(gDataFolderMutex);
        // Checked once, at the first line after the data folder is known:
        // creating or deleting the flag file during a run has no effect.
        if (!checkedForFlagFile && !gDataFolderPath.empty()) {
            checkedForFlagFile = true;
            flagFileExists = DataFolderFileExists(gDataFolderPath, "writeOutputToFile.txt");
        }
        if (!flagFileExists)
            return;
        folder = gDataFolderPath;
    }
    // Logging is called from catch blocks and cleanup paths: it must not throw.
    try {
        std::lock_guard<std::mutex> guard(gOutputFileLock);
        TextFileObject output(DataFolderFile(folder, "outputFile.txt"), "a");
        if (output.file)
            std::fprintf(output.file, "%s\n", text);
    } catch (...) {
    }
}

std::string TicksSuffix(long long ticks)
{
    char suffix[64];
    std::snprintf(suffix, sizeof(suffix), " -- ticks = %lld\n", ticks);
    return suffix;
}

std::string StopwatchSuffix(long long elapsedTicks)
{
    return FormatLine(" -- %.2lf sec\n", static_cast<double>(elapsedTicks) / 1000.0);
}

std::string PrintMessage(const std::string& text, PrintMessageTimeOption option)
{
    std::string line;
    switch (option) {
    case kPrintTimePrefix:
        line = FormatLine("%0.3lf : ", MyGetTickCount() / 1000.0) + text + "\n";
        break;
    case kPrintTicksSuffix:
        line = text + TicksSuffix(MyGetTickCount());
        break;
    case kPrintStartStopwatch:
        if (!text.empty()) {
            line = text + "\n";
            PrintMessage(line.c_str());
        }
        printMessageStartTicks = MyGetTickCount();
        return text.empty() ? text : line;
    case kPrintStopwatchSuffix:
        line = text + StopwatchSuffix(MyGetTickCount() - printMessageStartTicks);
        break;
    default:
        return text;
    }
    PrintMessage(line.c_str());
    return line;
}

std::string PrintMessage(const std::string& text, int option)
{
    return PrintMessage(text, static_cast<PrintMessageTimeOption>(option));
}

std::string PrintError(const std::string& message)
{
    std::string status = message + "\n";
    PrintMessage(status, kPrintTimePrefix);
    std::fprintf(stderr, "%s\n", status.c_str());
    std::fflush(stderr);
    return status;
}

void CaptureOutput()
{
    std::string folder = GetLogDataFolderPath();
    if (folder.empty() || DataFolderFileExists(folder, "noise.txt")) {
        PrintMessage("not capturing output", kPrintTimePrefix);
        return;
    }
    PrintMessage("capturing output (noise.txt not found) ...", kPrintTimePrefix);
    RedirectStream(stdout, DataFolderFile(folder, "stdout.txt"));
    RedirectStream(stderr, DataFolderFile(folder, "stderr.txt"));
}

void UncaptureOutput() {}

void my_sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (milliseconds >= 1000)
        std::this_thread::sleep_for(std::chrono::seconds(milliseconds / 1000));
    std::this_thread::sleep_for(std::chrono::microseconds((milliseconds % 1000) * 1000));
}
