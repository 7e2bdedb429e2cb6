// ConnectionState.cpp
//
// The registry of per-connection state. The registry itself is guarded by a
// mutex so that looking a connection up never races with another thread
// opening or closing a connection; the state inside is used under the
// server's operation lock like the rest of the database layer.
#include "database/ConnectionState.h"

#include <map>
#include <memory>
#include <mutex>

#include "database/SqliteHelpers.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<sqlite3*, std::unique_ptr<ConnectionState>> states;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

ConnectionState& StateOf(sqlite3* db)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto& slot = registry.states[db];
    if (!slot)
        slot = std::make_unique<ConnectionState>();
    return *slot;
}

void ForEachConnectionState(const std::function<void(ConnectionState&)>& visit)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    for (auto& entry : registry.states)
        visit(*entry.second);
}

void ForgetConnection(sqlite3* db)
{
    std::unique_ptr<ConnectionState> state;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.mutex);
        auto found = registry.states.find(db);
        if (found == registry.states.end())
            return;
        state = std::move(found->second);
        registry.states.erase(found);
    }
    // Destroyed outside the registry's lock: finalising may take a while.
}

std::string CloseConnection(sqlite3* db)
{
    if (!db)
        return "ok";
    ForgetConnection(db);
    if (sqlite3_close_v2(db) != SQLITE_OK)
        return "CloseConnection() unable to close the database: " + SqliteErrorText(db);
    return "ok";
}
