// json_text.cpp
//
// Speed of the JSON writer and parser on a reply-sized document (a list of
// record objects), beside POCO's own stringifier and parser doing the same
// work in the same run. Checks that both sides read back the same data.

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/ParseHandler.h>
#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Stringifier.h>

#include "util/GenericTreeElement.h"
#include "support/BenchTiming.h"
#include "support/BenchScale.h"

namespace {

const int kRecords = BenchCount(5000, 50);
const int kRounds = BenchCount(10, 1);

// Builds {"records": [...]} with kRecords objects of five properties each. There is a string id, a
// name holding a quote and a newline so that every record makes the writer escape text, an
// integer, a double and a bool.
GenericTreeElement MakeTree()
{
    GenericTreeElement records(GENERIC_TREE_ARRAY);
    for (int i = 0; i < kRecords; ++i) {
        GenericTreeElement record(GENERIC_TREE_OBJECT);
        record.SetObjectPropertyS("recordId", "FAVR2024ABCDEFGH" + std::to_string(i));
        record.SetObjectPropertyS("facilityName", "Plant \"" + std::to_string(i) + "\"\nNorth");
        record.SetObjectPropertyI("validationFlags", i % 1030);
        record.SetObjectPropertyD("latitude", 38.5 + i / 10000.0);
        record.SetObjectPropertyB("recordIsSelected", i % 2 == 0);
        records.PushArrayElement(record);
    }
    GenericTreeElement reply(GENERIC_TREE_OBJECT);
    reply.SetObjectPropertyE("records", records);
    return reply;
}

// Puts the same values as MakeTree into POCO objects so both writers serialise the same data. The
// flag count is stored as Poco::Int64.
Poco::JSON::Object::Ptr MakePocoTree()
{
    Poco::JSON::Array::Ptr records = new Poco::JSON::Array;
    for (int i = 0; i < kRecords; ++i) {
        Poco::JSON::Object::Ptr record = new Poco::JSON::Object;
        record->set("recordId", "FAVR2024ABCDEFGH" + std::to_string(i));
        record->set("facilityName", "Plant \"" + std::to_string(i) + "\"\nNorth");
        record->set("validationFlags", static_cast<Poco::Int64>(i % 1030));
        record->set("latitude", 38.5 + i / 10000.0);
        record->set("recordIsSelected", i % 2 == 0);
        records->add(record);
    }
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("records", records);
    return reply;
}

}  // namespace

int main()
{
    // Both trees are built before any clock starts, so construction is not counted in either
    // side's time.
    GenericTreeElement tree = MakeTree();
    Poco::JSON::Object::Ptr pocoTree = MakePocoTree();

    std::string ours;
    std::string bare;
    // Each round overwrites `ours`, so only the last text is kept. It becomes the input of the
    // parse timing and the byte count for MB/s.
    double writeOurs = Seconds([&] {
        for (int r = 0; r < kRounds; ++r)
            ours = tree.GetAsJson(0);
    });
    double writeBare = Seconds([&] {
        for (int r = 0; r < kRounds; ++r) {
            // A fresh stream each round keeps every str() to one document instead of the rounds
            // piling up.
            std::ostringstream out;
            Poco::JSON::Stringifier::stringify(pocoTree, out);
            bare = out.str();
        }
    });

    GenericTreeElement parsed;
    Poco::JSON::Object::Ptr pocoParsed;
    // Each side parses its own writer's text, so the two inputs may differ in length and are
    // measured separately.
    double parseOurs = Seconds([&] {
        for (int r = 0; r < kRounds; ++r)
            parsed.ParseJsonStringToObject(ours);
    });
    double parseBare = Seconds([&] {
        for (int r = 0; r < kRounds; ++r) {
            // A new parser and handler are made every round. With `false` the handler does not
            // keep object key order.
            Poco::JSON::Parser parser(new Poco::JSON::ParseHandler(false));
            pocoParsed = parser.parse(bare).extract<Poco::JSON::Object::Ptr>();
        }
    });

    // Both sides must have read the same records back.
    GenericTreeElement fromBare;
    // Untimed: POCO's text is also read through our parser, so that both readings can be compared
    // through our own writer.
    fromBare.ParseJsonStringToObject(bare);
    if (parsed.IsNull() || parsed.GetAsJson(0) != fromBare.GetAsJson(0) ||
        pocoParsed->getArray("records")->size() != static_cast<size_t>(kRecords)) {
        std::printf("json_text: the two sides read back different data\n");
        return 1;
    }
    // Throughput is rounds times text size over seconds; for example, 10 rounds of a 1.5 MB text
    // in 0.5 s give 30 MB/s. The ratio divides times, so above 1 means ours is slower.
    const double megabytes = kRounds * ours.size() / 1e6;
    std::printf("json write: %.1f MB/s, bare POCO stringify %.1f MB/s, ratio %.2f\n", megabytes / writeOurs,
                kRounds * bare.size() / 1e6 / writeBare, writeOurs / writeBare);
    std::printf("json parse (with tree conversion): %.1f MB/s, bare POCO parse %.1f MB/s, ratio %.2f\n",
                megabytes / parseOurs, kRounds * bare.size() / 1e6 / parseBare, parseOurs / parseBare);
    return 0;
}
