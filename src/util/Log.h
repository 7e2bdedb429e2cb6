// Log.h
//
// The server's one log (standard output, errors also to standard error), its
// millisecond clock and sleep, the optional copy of every line into the data
// folder's "outputFile.txt", and the redirection of both streams to files.
#pragma once

#include <string>

// How PrintMessage(text, option) decorates a line. Any other value prints
// nothing (the fixed underlying type keeps such values well defined).
enum PrintMessageTimeOption : int {
    kPrintTimePrefix = 0,       // "%0.3lf : " seconds since the first line, text, line feed
    kPrintTicksSuffix = 1,      // text, " -- ticks = %lld\n" with the elapsed milliseconds
    kPrintStartStopwatch = 2,   // text and line feed (nothing when empty); restarts the stopwatch
    kPrintStopwatchSuffix = 3,  // text, " -- %.2lf sec\n" since the stopwatch started
};

// Milliseconds since the clock origin (the first call, or the first log line); the first call gives 0.
long long MyGetTickCount();

// The decorations of kPrintTicksSuffix and kPrintStopwatchSuffix for a count
// of milliseconds, in 64 bits however long the server has run.
std::string TicksSuffix(long long ticks);
std::string StopwatchSuffix(long long elapsedTicks);

// Writes one line decorated by the option and returns the text as extended by it.
std::string PrintMessage(const std::string& text, PrintMessageTimeOption option);
// The same with the option as a plain number, as most callers write it: PrintMessage(text, 0).
std::string PrintMessage(const std::string& text, int option);

// Writes the text unchanged (no line end added) to standard output and, when
// the data folder holds "writeOutputToFile.txt", appends it and a line feed to
// "outputFile.txt" there.
void PrintMessage(const char* text);

// Logs the message (time prefix) and writes it to standard error; returns the
// message with one line feed added, which callers return as their failure status.
std::string PrintError(const std::string& message);

// Writes the text to standard output as it stands.
void OutputDebugStringA(const char* text);

// The data folder the log-file copy and the output capture use. Set by the
// frame once it has found the folder; until then the log-file check is put off.
void SetLogDataFolderPath(const std::string& path);
std::string GetLogDataFolderPath();

// Redirects standard output and standard error to "stdout.txt" and
// "stderr.txt" in the data folder, unless "noise.txt" is there.
void CaptureOutput();
// Does nothing: the streams stay redirected until the process ends.
void UncaptureOutput();

// Sleeps for the given number of milliseconds (not negative).
void my_sleep(int milliseconds);
