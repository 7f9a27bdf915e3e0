#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Timing/WordTimings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VudodUro {
namespace {

CharacterAlignment characters(std::vector<std::string> text, std::vector<double> starts, std::vector<double> ends) {
    return {std::move(text), std::move(starts), std::move(ends)};
}

TEST(WordTimings, WordsFromAlignment) {
    const auto hi = characters({"H", "i", " ", "y", "o", "u", "!"}, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6},
                               {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7});
    EXPECT_EQ(WordTimings::fromAlignment(hi), (std::vector<WordTiming>{{"Hi", 0, 0.2}, {"you!", 0.3, 0.7}}));
    // Separators at the ends and repeated make no empty words; any white space separates.
    EXPECT_EQ(WordTimings::fromAlignment(characters({" ", "a", "\u00A0", "\u3000", "b", "", " "}, {0, 0, 1, 1, 2, 3, 4},
                                                    {0, 1, 1, 2, 2.5, 3.5, 4})),
              (std::vector<WordTiming>{{"a", 0, 1}, {"b", 2, 3.5}}));
    EXPECT_EQ(WordTimings::fromAlignment(characters({"x", "a b", "y"}, {0, 1, 2}, {1, 2, 3})),
              (std::vector<WordTiming>{{"x", 0, 1}, {"y", 2, 3}}));
    EXPECT_TRUE(WordTimings::fromAlignment(characters({" ", " "}, {0, 1}, {1, 2})).empty());
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const auto& bad : {characters({"a", "b"}, {0}, {1, 2}), characters({"a", "b"}, {0, -1}, {1, 2}),
                            characters({"a", "b"}, {0, 2}, {1, 1.5}), characters({"a", " "}, {0, nan}, {1, 2}),
                            characters({"a", "b"}, {0, 1}, {1, inf})})
        EXPECT_TRUE(WordTimings::fromAlignment(bad).empty());
    EXPECT_TRUE(WordTimings::fromAlignment(CharacterAlignment{std::vector<std::string>{"a"}, std::nullopt, std::vector<double>{1}}).empty());
    EXPECT_TRUE(WordTimings::fromAlignment(std::nullopt).empty());

    // Read from JSON: a number character is its text, a time that is not a number is NaN.
    const JSValue json = JSONParser::parse(
        R"({"characters":[7,"b"],"character_start_times_seconds":[0,0.5],"character_end_times_seconds":[0.5,1]})");
    const auto read = CharacterAlignment::fromJSON(&json);
    ASSERT_TRUE(read);
    EXPECT_EQ(WordTimings::fromAlignment(read), (std::vector<WordTiming>{{"7b", 0, 1}}));
    const JSValue stringTime = JSONParser::parse(
        R"({"characters":["a"],"character_start_times_seconds":["0"],"character_end_times_seconds":[1]})");
    EXPECT_TRUE(WordTimings::fromAlignment(CharacterAlignment::fromJSON(&stringTime)).empty());
    EXPECT_FALSE(CharacterAlignment::fromJSON(nullptr));
    const JSValue array = JSONParser::parse("[]");
    EXPECT_FALSE(CharacterAlignment::fromJSON(&array));
    EXPECT_EQ(jsonString(CharacterAlignment{std::vector<std::string>{"a"}, std::nullopt, std::nullopt}.jsonValue()),
              R"({"characters":["a"]})");
}

TEST(WordTimings, CoarseAlignmentClampingAndLists) {
    const std::vector<WordTiming> words{{"Hi", 0, 0.2}, {"you", 0.3, 0.5}};
    const auto coarse = WordTimings::alignment(words);
    ASSERT_TRUE(coarse);
    EXPECT_EQ(*coarse, characters({"Hi", " ", "you", " "}, {0, 0.2, 0.3, 0.5}, {0.2, 0.2, 0.5, 0.5}));
    EXPECT_EQ(WordTimings::fromAlignment(CharacterAlignment::fromJSON(std::make_unique<JSValue>(coarse->jsonValue()).get())), words);
    EXPECT_FALSE(WordTimings::alignment({}));
    EXPECT_FALSE(WordTimings::alignment({{"a", 1, 0.5}}));

    const auto clamped = WordTimings::clamped({{"a", 0, 1.3}, {"b", 0.5, 0.8}, {"c", 1.2, 1.4}}, 48000);
    EXPECT_EQ(clamped, (std::vector<WordTiming>{{"a", 0, 1.0}, {"b", 0.5, 0.8}, {"c", 1.2, 1.0}}));
    EXPECT_TRUE(std::isnan(WordTimings::clamped({{"a", 0, std::nan("")}}, 48000)[0].end));

    const JSValue list = JSONParser::parse(R"([{"text":"a","start":0,"end":1},{"text":"b","start":"0","end":1},5])");
    EXPECT_EQ(WordTiming::list(&list), (std::vector<WordTiming>{{"a", 0, 1}}));
    const JSValue object = JSONParser::parse(R"({"text":"a","start":0,"end":1})");
    EXPECT_TRUE(WordTiming::list(&object).empty());
    EXPECT_EQ(jsonString(WordTiming{"a", 0.25, 1}.jsonValue()), R"({"text":"a","start":0.25,"end":1})");
}

} // namespace
} // namespace VudodUro
