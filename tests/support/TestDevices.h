// TestDevices.h
//
// Character devices a test owns, for the writes that must go to a device:
// a test that wrote to the system's /dev/null or /dev/full could replace
// that device, for every process, when the code under test regressed into
// replacing its destination and the tests ran as root.
#pragma once

#include <string>
#include <thread>

// The terminal side of a new pseudo-terminal, in raw mode so that bytes pass
// unchanged: what is written to Path() is read on the other side from the
// start. No file can be made in /dev/pts, so a writer that tried to replace
// the device fails instead.
class PseudoTerminal {
public:
    PseudoTerminal();
    // Ends the reading as Written does.
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The device's path; empty when no pseudo-terminal could be made.
    const std::string& Path() const { return _path; }
    // Everything written to the device, once every writer has closed it
    // (call it after the writers are done); the device is then closed.
    std::string Written();

private:
    void EndReading();

    int _master = -1;
    int _terminal = -1;  // the device, held open by the test until Written
    std::string _path;
    std::string _bytes;
    std::thread _reader;
};

// A node of one of the system's memory devices made in the folder and
// removed at the end; never the system's own device. Where the test may not
// make nodes (a folder on a nodev file system, a process without the right to
// make them) Path() is empty and the test skips what needs the device.
// null takes every write and seek, as /dev/null; full fails every write
// with ENOSPC, as /dev/full does and as a full disk would.
class MemoryDevice {
public:
    enum class Kind { null, full };

    MemoryDevice(Kind kind, const std::string& folder);
    ~MemoryDevice();
    MemoryDevice(const MemoryDevice&) = delete;
    MemoryDevice& operator=(const MemoryDevice&) = delete;

    // The node's path; empty when no node could be made.
    const std::string& Path() const { return _path; }
    // Whether the node is still a character device: a writer that replaced
    // its destination left a file.
    bool AreStillDevices() const;

private:
    std::string _path;
};
