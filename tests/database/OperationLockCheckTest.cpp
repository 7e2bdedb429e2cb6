// OperationLockCheckTest.cpp
//
// The check that statements on the main connection run under the operation
// lock: one run by a thread without the lock stops the process with its SQL
// logged; with the lock, on other connections, or with no check registered,
// statements run as always.
#include "support/DatabaseFixture.h"
#include "database/OperationLockCheck.h"

#include <thread>

namespace {

bool gLockHeld = false;

bool LockHeldForTest()
{
    return gLockHeld;
}

std::thread::id gLockOwner;

bool OwnerHoldsLockForTest()
{
    return std::this_thread::get_id() == gLockOwner;
}

// Reads through the main connection on a thread started with a lease of this
// thread's lock.
bool ReadOnLeasedThread()
{
    bool found = false;
    std::thread helper([&found, lease = OperationLockLease::OfThisThread()] {
        const OperationLockLease::Scope underLease(lease);
        found = gDB.TableExists(nullptr, "Facilities");
    });
    helper.join();
    return found;
}

}  // namespace

class OperationLockCheckDeathTest : public DatabaseFixture {
protected:
    void TearDown() override
    {
        SetOperationLockCheck(nullptr);
        DatabaseFixture::TearDown();
    }
};

TEST_F(OperationLockCheckDeathTest, StatementOnTheMainConnectionWithoutTheLockStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetOperationLockCheck(LockHeldForTest);
    gLockHeld = false;
    EXPECT_DEATH(gDB.TableExists(nullptr, "Facilities"), "outside the operation lock: SELECT name FROM sqlite_master");
    EXPECT_DEATH(gDB.DoDatabaseExec("DELETE FROM Phones", "", nullptr), "DELETE FROM Phones");

    gLockHeld = true;
    EXPECT_TRUE(gDB.TableExists(nullptr, "Facilities"));
    // Connections other than the main one belong to whoever opened them.
    gLockHeld = false;
    sqlite3* staging = nullptr;
    ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::NoIndexes), "ok");
    EXPECT_TRUE(gDB.TableExists(staging, "Facilities"));
    EXPECT_EQ(gDB.CloseDatabase(&staging), "ok");
    SetOperationLockCheck(nullptr);
    EXPECT_TRUE(gDB.TableExists(nullptr, "Facilities"));
}

TEST_F(OperationLockCheckDeathTest, AThreadStartedUnderTheLockWorksUnderItsLease)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetOperationLockCheck(OwnerHoldsLockForTest);
    gLockOwner = std::this_thread::get_id();
    EXPECT_TRUE(ReadOnLeasedThread());
    // A lease taken by a thread without the lock lends nothing.
    gLockOwner = std::thread::id();
    EXPECT_DEATH(ReadOnLeasedThread(), "outside the operation lock: SELECT name FROM sqlite_master");
}
