#include "PlatformKit/Text/Graphemes.h"

#include <gtest/gtest.h>

namespace PlatformKit {
namespace {

struct Counted {
    std::string text;
    std::size_t count;
};

TEST(Graphemes, CountsCharactersAsAReaderSeesThem) {
    const std::vector<Counted> cases = {
        {"", 0},
        {"Save", 4},
        {"a\r\nb", 3},
        {"e\u0301", 1},            // a letter and its combining accent
        {"👍🏽", 1},           // an emoji with a skin tone
        {"👩‍👩‍👧", 1}, // a family joined by zero-width joiners
        {"🇫🇷🇩🇪", 2},               // two flags
        {"한국어", 3},
        {"\xff", 1}, // an ill-formed byte is one character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(graphemeCount(c.text), c.count);
    }
}

TEST(Graphemes, PrefixNeverSplitsACharacter) {
    EXPECT_EQ(graphemePrefix("e\u0301te\u0301", 2), "e\u0301t");
    EXPECT_EQ(graphemePrefix("👍🏽👍", 1), "👍🏽");
    EXPECT_EQ(graphemePrefix("ab\r\ncd", 3), "ab\r\n");
    EXPECT_EQ(graphemePrefix("abc", 5), "abc");
    EXPECT_EQ(graphemePrefix("abc", 0), "");
}

TEST(Graphemes, UppercasesTheFirstCharacterByTheFullMapping) {
    EXPECT_EQ(uppercasingFirstGrapheme("click “Save”"), "Click “Save”");
    EXPECT_EQ(uppercasingFirstGrapheme("ßa"), "SSa");
    EXPECT_EQ(uppercasingFirstGrapheme("e\u0301cole"), "E\u0301cole");
    EXPECT_EQ(uppercasingFirstGrapheme("ǆx"), "Ǆx");
    EXPECT_EQ(uppercasingFirstGrapheme("“quoted”"), "“quoted”");
    EXPECT_EQ(uppercasingFirstGrapheme(""), "");
}

} // namespace
} // namespace PlatformKit
