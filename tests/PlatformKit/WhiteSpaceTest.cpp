// The two notions of white space that texts are trimmed and split by.
#include "PlatformKit/Text/WhiteSpace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

TEST(WhiteSpace, SpaceSeparatorsLineBreaksAndControls) {
    struct Case {
        char32_t scalar;
        bool whitespaceOrNewline;
        bool whiteSpaceProperty;
    };
    const std::vector<Case> cases = {
        {U'\t', true, true},     {U'\r', true, true},      {0x85, true, true},      {0xA0, true, true},
        {0x1680, true, true},    {0x2007, true, true},     {0x2028, true, true},    {0x2029, true, true},
        {0x3000, true, true},    {0x1C, false, false},      {0x200B, false, false},  {0xFEFF, false, false},
        {U'a', false, false},    {U'_', false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.scalar));
        EXPECT_EQ(PlatformKit::isWhitespaceOrNewline(c.scalar), c.whitespaceOrNewline);
        EXPECT_EQ(PlatformKit::hasWhiteSpaceProperty(c.scalar), c.whiteSpaceProperty);
    }
}

TEST(WhiteSpace, TrimsBothEndsAndSplitsBetweenWords) {
    EXPECT_EQ(PlatformKit::trimmingWhitespaceAndNewlines("\u3000 a b\n\u2029"), "a b");
    EXPECT_EQ(PlatformKit::trimmingWhitespaceAndNewlines(" \t "), "");
    // Ill-formed bytes are kept as they are, never taken for white space.
    EXPECT_EQ(PlatformKit::trimmingWhitespaceAndNewlines(" \xff "), "\xff");
    EXPECT_THAT(PlatformKit::splitAtWhiteSpace("  one\u00a0two\t\u2003three  "), ElementsAre("one", "two", "three"));
    EXPECT_TRUE(PlatformKit::splitAtWhiteSpace(" \n ").empty());
}
