#include "DodedaZid/Validation/PatternMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace DodedaZid {
namespace {

struct PatternCase {
    std::string pattern;
    std::string text;
    bool matches;
};

constexpr const char* idPattern = "^[A-Za-z][A-Za-z0-9_-]{0,79}$";
constexpr const char* colourPattern = "^#[0-9A-Fa-f]{6}$";
constexpr const char* digestPattern = "^[0-9a-f]{64}$";

void expectCases(const std::vector<PatternCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " ~ " + c.text);
        EXPECT_EQ(PatternMatcher::test(c.pattern, c.text), c.matches);
    }
}

TEST(PatternMatcher, TestsTheIdColourAndDigestPatternsByTheirText) {
    const std::string lowerDigest(64, 'a');
    expectCases({
        {idPattern, "A", true},
        {idPattern, "a-_9", true},
        {idPattern, "a" + std::string(79, 'b'), true},
        {idPattern, "a" + std::string(80, 'b'), false},
        {idPattern, "", false},
        {idPattern, "9a", false},
        {idPattern, "é", false},
        {idPattern, "aé", false},
        {idPattern, "a.b", false},
        {idPattern, "a\n", false},
        {colourPattern, "#a0B9fF", true},
        {colourPattern, "#a0b9f", false},
        {colourPattern, "a0b9ff0", false},
        {colourPattern, "#a0b9fg", false},
        {colourPattern, "#a0b9ff0", false},
        {digestPattern, lowerDigest, true},
        {digestPattern, std::string(64, 'A'), false},
        {digestPattern, std::string(63, 'a'), false},
        {digestPattern, lowerDigest + "a", false},
        {digestPattern, std::string(63, 'a') + "g", false},
    });
}

// The same patterns run through the engine give the results of the direct tests.
TEST(PatternMatcher, EngineAgreesWithTheDirectTests) {
    const std::vector<std::string> texts = {"A", "a-_9", "9a", "é", "", "#a0B9fF", "#a0b9f", std::string(64, 'e'),
                                            std::string(64, 'E'), "a" + std::string(80, 'b')};
    const std::vector<std::pair<std::string, std::string>> equivalents = {
        {idPattern, "^[A-Za-z][A-Za-z0-9_-]{0,79}$(?:)"},
        {colourPattern, "^#[0-9a-fA-F]{6}$"},
        {digestPattern, "^[a-f0-9]{64}$"},
    };
    for (const auto& [direct, engine] : equivalents) {
        for (const auto& text : texts) {
            SCOPED_TRACE(engine + " ~ " + text);
            EXPECT_EQ(PatternMatcher::test(engine, text), PatternMatcher::test(direct, text));
        }
    }
}

TEST(PatternMatcher, RunsTheOtherPatternsOfTheSchemas) {
    const std::string eventPattern = "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$";
    const std::string templatePattern = "^[a-z0-9][a-z0-9-]{0,63}$";
    const std::string languagePattern = "^[a-z]{2,3}(-[A-Za-z0-9]{2,8})*$";
    expectCases({
        {eventPattern, "click:save.button-1_a", true},
        {eventPattern, "e" + std::string(99, '.'), true},
        {eventPattern, "e" + std::string(100, '.'), false},
        {eventPattern, ".e", false},
        {eventPattern, "a b", false},
        {templatePattern, "my-brand", true},
        {templatePattern, "9-lives", true},
        {templatePattern, "My-Brand", false},
        {templatePattern, "-brand", false},
        {languagePattern, "de", true},
        {languagePattern, "pt-BR", true},
        {languagePattern, "yue", true},
        {languagePattern, "zh-Hant-TW", true},
        {languagePattern, "EN", false},
        {languagePattern, "en_US", false},
        {languagePattern, "en-", false},
        {languagePattern, "abcd", false},
        // "$" ends the text, as in ECMAScript: a final line feed is not before the end.
        {languagePattern, "en\n", false},
        {languagePattern, "en\r\n", false},
        {eventPattern, "a\u2028", false},
    });
}

TEST(PatternMatcher, SearchesUnlessAnchored) {
    expectCases({
        {"b+", "abbbc", true},
        {"^b+", "abbbc", false},
        {"b+$", "abbbc", false},
        {"c$", "abbbc", true},
        {"x|c$", "abbbc", true},
        {"[$]", "a$b", true},
        {"\\$", "a$b", true},
        {"a\\$", "a$", true},
        {"^a.c$", "a😀c", true}, // one character, two UTF-16 code units
    });
}

TEST(PatternMatcher, PatternThatDoesNotCompileMatchesNothing) {
    expectCases({
        {"^[a-$", "a", false},
        {"^[a-$", "", false},
        {"(", "(", false},
        {"a{2,1}", "aa", false},
    });
}

TEST(PatternMatcher, MatchesFromManyThreadsAtOnce) {
    const std::string pattern = "^[a-z]{2,3}(-[A-Za-z0-9]{2,8})*$";
    std::vector<std::jthread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (!PatternMatcher::test(pattern, "pt-BR") || PatternMatcher::test(pattern, "EN"))
                    ++wrong[t];
            }
        });
    }
    threads.clear();
    for (const int count : wrong)
        EXPECT_EQ(count, 0);
}

} // namespace
} // namespace DodedaZid
