// StringArenaTest.cpp
//
// Texts held by the arena: each view keeps its text unchanged while many
// more are added across blocks and after the originals are gone, whatever
// their length (empty, one byte, longer than a block).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/StringArena.h"

namespace {

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i)
        texts.push_back("CHM20240000" + std::to_string(i * 7919));
    texts.push_back("");
    texts.push_back("x");
    texts.push_back(std::string(200000, 'L'));
    texts.push_back("after the long one");
    return texts;
}

}  // namespace

TEST(StringArena, EveryViewKeepsItsTextWhileMoreAreAdded)
{
    StringArena arena;
    std::vector<std::string_view> views;
    {
        std::vector<std::string> originals = Texts();
        for (const std::string& text : originals)
            views.push_back(arena.Hold(text));
        for (std::string& text : originals)
            std::fill(text.begin(), text.end(), '#');
    }
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(views.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(views[i], texts[i]) << "text " << i;
}
