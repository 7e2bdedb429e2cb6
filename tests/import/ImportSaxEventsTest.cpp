// ImportSaxEventsTest.cpp
//
// The pieces the XML reader's parse thread hands to its handler: element
// names matched to their numbers, and the blocks of packed events (what a
// start carries, text runs joined into one event, a block cut where it is
// taken).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/ImportSaxElementIds.h"
#include "import/ImportSaxEvents.h"

namespace {

// One event read back, its texts copied out of the block.
struct ReadEvent {
    SaxEventKind kind;
    int line;
    int column;
    SaxElement element;
    std::string otherName;
    std::string uri;
    std::vector<std::string> attributes;
    std::string text;
};

std::vector<ReadEvent> ReadBlock(const std::vector<char>& block)
{
    std::vector<ReadEvent> events;
    SaxEventBlockReader reader(block);
    SaxEvent event;
    while (reader.Next(event)) {
        ReadEvent read{event.kind, event.line, event.column, SaxElement::other, "", "", {}, ""};
        if (event.kind == SaxEventKind::start) {
            read.element = event.element;
            read.otherName = std::string(event.otherName);
            read.uri = std::string(event.uri);
            for (const char* const* pair = event.attributes; *pair != nullptr; ++pair)
                read.attributes.emplace_back(*pair);
        } else if (event.kind == SaxEventKind::text) {
            read.text.assign(event.text, static_cast<size_t>(event.length));
        }
        events.push_back(read);
    }
    return events;
}

}  // namespace

TEST(SaxElementIds, EveryKnownNameAndNothingElse)
{
    for (size_t i = 1; i < kSaxElementCount; ++i) {
        const SaxElement element = static_cast<SaxElement>(i);
        EXPECT_EQ(SaxElementOf(SaxElementName(element)), element) << SaxElementName(element);
    }
    // Near misses: case, a letter more or less, a name's prefix, and names
    // that share a length and first letter with known ones.
    for (const char* name : {"", "Facility", "facilit", "facilityX", "facilities ", "hazardz", "valu", "values",
                             "categorY", "stateFieldz", "contactIdz", "x", "epcraTier2dataset", "recordid"})
        EXPECT_EQ(SaxElementOf(name), SaxElement::other) << '"' << name << '"';
}

TEST(SaxEventBlock, EventsReadBackAsWritten)
{
    SaxEventBlockWriter writer;
    const char* rootAttributes[] = {"version", "1.0.0", nullptr};
    const char* noAttributes[] = {nullptr};
    writer.Start(2, 0, SaxElement::epcraTier2Dataset, "", "urn:example", rootAttributes);
    writer.Start(3, 2, SaxElement::other, "extra", "", noAttributes);
    // Text the parser reports in pieces (line breaks, entities) is one run.
    writer.Text("Plant ", 6);
    writer.Text("&", 1);
    writer.Text(" Mill", 5);
    writer.End(3, 20);
    // A text after an element's end starts a run of its own.
    writer.Text("tail", 4);
    writer.End(4, 0);

    const std::vector<ReadEvent> events = ReadBlock(writer.Take({}));
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, SaxEventKind::start);
    EXPECT_EQ(events[0].element, SaxElement::epcraTier2Dataset);
    EXPECT_EQ(events[0].uri, "urn:example");
    EXPECT_EQ(events[0].attributes, (std::vector<std::string>{"version", "1.0.0"}));
    EXPECT_EQ(events[0].line, 2);
    EXPECT_EQ(events[1].element, SaxElement::other);
    EXPECT_EQ(events[1].otherName, "extra");
    EXPECT_EQ(events[1].column, 2);
    EXPECT_TRUE(events[1].attributes.empty());
    EXPECT_EQ(events[2].kind, SaxEventKind::text);
    EXPECT_EQ(events[2].text, "Plant & Mill");
    EXPECT_EQ(events[3].kind, SaxEventKind::end);
    EXPECT_EQ(events[3].line, 3);
    EXPECT_EQ(events[3].column, 20);
    EXPECT_EQ(events[4].text, "tail");
    EXPECT_EQ(events[5].kind, SaxEventKind::end);
}

TEST(SaxEventBlock, TakingABlockEndsItsTextRun)
{
    SaxEventBlockWriter writer;
    writer.Text("first", 5);
    const std::vector<ReadEvent> first = ReadBlock(writer.Take({}));
    writer.Text("second", 6);
    const std::vector<ReadEvent> second = ReadBlock(writer.Take({}));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].text, "first");
    EXPECT_EQ(second[0].text, "second");
}

TEST(SaxEventBlock, ARunLongerThanTheReservedRoomStaysWhole)
{
    SaxEventBlockWriter writer;
    const std::string piece(4096, 'n');
    for (int i = 0; i < 100; ++i)  // 400 KiB, more than a block reserves
        writer.Text(piece.data(), static_cast<int>(piece.size()));
    EXPECT_TRUE(writer.Full());
    const std::vector<ReadEvent> events = ReadBlock(writer.Take({}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, std::string(100 * piece.size(), 'n'));
    EXPECT_TRUE(writer.Empty());
}
