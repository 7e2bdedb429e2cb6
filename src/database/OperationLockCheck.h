// OperationLockCheck.h
//
// A check that every statement run on the main connection runs under the
// server's operation lock, the rule that keeps gDB, its caches and its
// statements to one operation at a time. The database layer cannot see the
// server, so the application registers a function that tells whether the
// calling thread holds the lock; checked builds register it at start-up.
#pragma once

#include <sqlite3.h>

using OperationLockHeldCheck = bool (*)();

// Registers the check (null removes it) and watches gDB's connection when it
// is open already. Without a registered check nothing is watched and nothing
// costs anything.
void SetOperationLockCheck(OperationLockHeldCheck holdsLock);

// Called by OpenDatabase for each connection it opens. With a check
// registered, a statement started on the connection while it is gDB's, by a
// thread that does not hold the lock, is logged with its SQL and stops the
// process, as a failed assertion does.
void WatchOperationLock(sqlite3* connection);

// A thread that an operation starts for part of its database work, and joins
// before it releases the lock, works under the operation's lock. The
// operation's thread takes the lease before starting that thread; the thread
// holds an OperationLockLease copy for its whole run.
class OperationLockLease {
public:
    // On the thread that may hold the lock: leases it when it does.
    static OperationLockLease OfThisThread();
    // On the leasing thread's helper: its statements count as run under the
    // lock while the returned scope lives.
    class Scope {
    public:
        explicit Scope(const OperationLockLease& lease);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool _previous;
    };

private:
    explicit OperationLockLease(bool held) : _held(held) {}
    bool _held;
};
