// HeldConnections.h
//
// Load that a misbehaving page or a busy browser puts on the server: idle
// connections (some never sending, some kept alive after a request) and
// connections trickling an endless request header a byte at a time. A
// background thread keeps the trickle going and reopens whatever the server
// closes, so the load stays held for as long as the object lives. Header-only:
// the tests and the benchmarks share it.
#pragma once

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

class HeldConnections {
public:
    HeldConnections(int port, int idle, int trickling) : _port(port)
    {
        for (int i = 0; i < idle; ++i)
            _held.emplace_back(i % 2 == 0 ? Kind::silent : Kind::keptAlive);
        for (int i = 0; i < trickling; ++i)
            _held.emplace_back(Kind::trickling);
        for (Held& held : _held)
            Open(held);
        _thread = std::thread([this] { Hold(); });
    }
    ~HeldConnections()
    {
        _stop = true;
        _thread.join();
        for (Held& held : _held)
            Close(held);
    }
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;

    // How many connections are open at this moment.
    int OpenCount() const { return _openCount.load(); }
    // How many times a held connection was found closed by the server and reopened.
    int Reopened() const { return _reopened.load(); }

private:
    enum class Kind { silent, keptAlive, trickling };
    struct Held {
        explicit Held(Kind k) : kind(k) {}
        Kind kind;
        Poco::Net::StreamSocket socket;
        bool open = false;
        size_t sent = 0;
    };

    std::string HostLine() const { return "Host: 127.0.0.1:" + std::to_string(_port) + "\r\n"; }

    void Open(Held& held)
    {
        held.sent = 0;
        try {
            held.socket = Poco::Net::StreamSocket();
            held.socket.connect(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(_port)),
                                Poco::Timespan(2, 0));
            if (held.kind == Kind::keptAlive) {
                // A complete request whose reply is left unread; the
                // connection then idles as a browser's does.
                const std::string poll = "POST /ajax/Poll/1 HTTP/1.1\r\n" + HostLine() + "Content-Length: 0\r\n\r\n";
                held.socket.sendBytes(poll.data(), static_cast<int>(poll.size()));
            }
            held.open = true;
            ++_openCount;
        } catch (const Poco::Exception&) {
            held.open = false;
        }
    }

    void Close(Held& held)
    {
        if (!held.open)
            return;
        held.open = false;
        --_openCount;
        try {
            held.socket.close();
        } catch (const Poco::Exception&) {
        }
    }

    // True when the server has closed the connection (reads as end of file).
    static bool ClosedByServer(Poco::Net::StreamSocket& socket)
    {
        try {
            if (!socket.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ))
                return false;
            char buffer[4096];
            return socket.receiveBytes(buffer, sizeof(buffer)) <= 0;
        } catch (const Poco::Exception&) {
            return true;
        }
    }

    void Trickle(Held& held)
    {
        const std::string header = "POST /ajax/TestRecordOrder/99 HTTP/1.1\r\n" + HostLine() + "X-Slow: ";
        const char byte = held.sent < header.size() ? header[held.sent] : 'a';
        try {
            if (held.socket.sendBytes(&byte, 1, MSG_NOSIGNAL) == 1)
                ++held.sent;
        } catch (const Poco::Exception&) {
            Close(held);
        }
    }

    void Hold()
    {
        while (!_stop) {
            for (Held& held : _held) {
                if (held.open && ClosedByServer(held.socket))
                    Close(held);
                if (!held.open) {
                    Open(held);
                    ++_reopened;
                }
                if (held.open && held.kind == Kind::trickling)
                    Trickle(held);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    int _port;
    std::vector<Held> _held;
    std::atomic<bool> _stop{false};
    std::atomic<int> _openCount{0};
    std::atomic<int> _reopened{0};
    std::thread _thread;
};
