// Narration text as the voices read it: language marks, pronunciation rewriting with its
// map back to the narration, glossaries, and the narration language vocabulary.
#include "VudodUro/Synthesis/NarrationLanguage.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/Synthesis/Pronunciation.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace VudodUro {
namespace {

namespace Markup = NarrationMarkup;

TEST(NarrationMarkup, LanguagesAndMarkedOffsets) {
    const auto parsed = Markup::parse("<voice lang='de'>A</voice> b <voice lang='DE'>c</voice> <voice lang='de'>d</voice>");
    EXPECT_EQ(parsed.languages(), (std::vector<std::string>{"de", "DE"}));
    EXPECT_TRUE(parsed.isMarked(0));
    EXPECT_FALSE(parsed.isMarked(1));
    EXPECT_TRUE(parsed.isMarked(4));
    EXPECT_FALSE(parsed.isMarked(5));
}

TEST(NarrationMarkup, BaseLanguagesAndNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pt_BR", "pt"}, {"EN-gb", "en"}, {"-fr", "fr"}, {"", ""}, {"--", "--"}};
    for (const auto& c : cases)
        EXPECT_EQ(Markup::baseLanguage(c.first), c.second) << c.first;
    EXPECT_EQ(Markup::languageName("de-AT"), "German");
    EXPECT_EQ(Markup::languageName("qqq-x"), "qqq-x");
}

TEST(NarrationMarkup, PronunciationInstructionNamesTheMarkedWords) {
    const auto words = Markup::parse("<voice lang='de'>Straße</voice> <voice lang='de'>Stra\u00DFe</voice> and "
                                     "<voice lang='de'>Bahnhof</voice>");
    EXPECT_EQ(Markup::pronunciationInstruction(words),
              "Say the German words \u201CStraße\u201D and \u201CBahnhof\u201D with native German pronunciation.");
    const auto two = Markup::parse("<voice lang='fr'>Champs Élysées</voice> <voice lang='de'>Weg</voice>");
    EXPECT_EQ(Markup::pronunciationInstruction(two),
              "Say the French words \u201CChamps Élysées\u201D with native French pronunciation. "
              "Say the German word \u201CWeg\u201D with native German pronunciation.");
    EXPECT_EQ(Markup::pronunciationInstruction(Markup::parse("<voice lang='de'>  </voice>x")), std::nullopt);
    EXPECT_EQ(Markup::pronunciationInstruction(Markup::parse("plain")), std::nullopt);
}

PronunciationRule rule(std::string text, std::string alias, bool caseSensitive = true, bool words = true) {
    return {std::move(text), std::move(alias), caseSensitive, words};
}

TEST(PronunciationRewriter, RulesRewriteTheSpokenText) {
    struct Case {
        std::vector<PronunciationRule> rules;
        std::string text;
        std::string spoken;
    };
    const std::vector<Case> cases = {
        {{rule("New York", "Noo York"), rule("New", "Nu")}, "New York", "Noo York"},
        {{rule("New", "Nu"), rule("New York", "Noo York")}, "New York", "Nu York"},
        {{rule("AI", "A.I.")}, "the AI model", "the A.I. model"},
        {{rule("AI", "A.I.")}, "AIM MAIL 3AI", "AIM MAIL 3AI"},
        {{rule("AI", "A.I.")}, "-AI- AI's", "-A.I.- A.I.'s"},
        {{rule("sql", "sequel", false)}, "SQL and Sql", "sequel and sequel"},
        {{rule("sql", "sequel", true)}, "SQL", "SQL"},
        {{rule("ai", "x", true, false)}, "MAIL", "MAIL"},
        {{rule("ai", "x", false, false)}, "MAIL", "MxL"},
        // Case folding reaches beyond ASCII.
        {{rule("ÉCOLE", "school", false)}, "l'école", "l'school"},
        // A term never ends inside a character: e + combining acute is one character.
        {{rule("cafe", "coffee", false, false)}, "cafe\u0301 cafe", "cafe\u0301 coffee"},
        // Nor ends inside one (a waving hand with a skin tone, a flag).
        {{rule("\U0001F44B", "hello", true, false)}, "\U0001F44B\U0001F3FD \U0001F44B", "\U0001F44B\U0001F3FD hello"},
        {{rule("\U0001F1E9\U0001F1EA", "Germany")}, "\U0001F1E9\U0001F1EA!", "Germany!"},
        // Next to an emoji counts as a word boundary; next to a combining letter does not.
        {{rule("go", "gone")}, "\U0001F680go\U0001F680 \u00E0go", "\U0001F680gone\U0001F680 \u00E0go"},
        {{rule("", "never")}, "text", "text"},
        {{}, "unchanged", "unchanged"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PronunciationRewriter::apply(c.rules, c.text).spoken, c.spoken) << c.text;
}

TEST(PronunciationRewriter, SegmentsMapTheSpokenTextBack) {
    using Segment = RewrittenText::Segment;
    const auto rewritten = PronunciationRewriter::apply({rule("kubectl", "cube control")}, "Use kubectl now");
    EXPECT_EQ(rewritten.spoken, "Use cube control now");
    EXPECT_EQ(rewritten.segments,
              (std::vector<Segment>{{{0, 4}, {0, 4}, false}, {{4, 11}, {4, 16}, true}, {{11, 15}, {16, 20}, false}}));
    for (const auto& [spoken, original] : std::vector<std::pair<int, int>>{{10, 4}, {12, 4}, {17, 12}, {20, 15}, {-1, 0}, {2, 2}})
        EXPECT_EQ(rewritten.originalOffset(spoken), original) << spoken;

    EXPECT_TRUE(PronunciationRewriter::apply({}, "").segments.empty());
    EXPECT_EQ(PronunciationRewriter::apply({}, "abc"), RewrittenText::unchanged("abc"));
    // Offsets count UTF-16 units: the emoji before the term is two.
    const auto astral = PronunciationRewriter::apply({rule("go", "went")}, "\U0001F680 go");
    EXPECT_EQ(astral.segments.back(), (Segment{{3, 5}, {3, 7}, true}));
    const auto removed = PronunciationRewriter::apply({rule("um", "")}, "so um yes");
    EXPECT_EQ(removed.spoken, "so  yes");
    EXPECT_EQ(removed.originalOffset(3), 3);
    EXPECT_EQ(removed.originalOffset(4), 6);
}

TEST(PronunciationRewriter, MatchesAreOrderedAndNeverOverlap) {
    const std::vector<PronunciationRewriter::Term> terms = {{"ab", true, false}, {"bc", true, false}, {"c", true, false}};
    const auto matches = PronunciationRewriter::findMatches(terms, "abc bc");
    EXPECT_EQ(matches, (std::vector<PronunciationRewriter::Match>{{0, {0, 2}}, {2, {2, 3}}, {1, {4, 6}}}));
    EXPECT_TRUE(PronunciationRewriter::findMatches(terms, "").empty());
    // A long text with many terms stays linear in the matches found.
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "term ";
    std::vector<PronunciationRewriter::Term> many(500, {"absent", false, true});
    many.push_back({"term", true, true});
    EXPECT_EQ(PronunciationRewriter::findMatches(many, text).size(), 5000u);
}

TEST(NarrationLanguage, TagsAreValidatedAndNamed) {
    for (const char* tag : {"en", "pt-BR", "zh-Hant-TW", "es-419"})
        EXPECT_TRUE(NarrationLanguage::isValid(tag)) << tag;
    for (const char* tag : {"EN", "en_US", "e", "english", "en-", "en-a", ""})
        EXPECT_FALSE(NarrationLanguage::isValid(tag)) << tag;
    EXPECT_FALSE(NarrationLanguage::isValid("en-" + std::string(8, 'a') + "-" + std::string(8, 'b') + "-" +
                                            std::string(8, 'c') + "-abcdef"));
    for (const char* tag : {"en", "en-GB", "EN_au"})
        EXPECT_TRUE(NarrationLanguage::isEnglish(tag)) << tag;

    EXPECT_EQ(NarrationLanguage::name("de"), "German");
    EXPECT_EQ(NarrationLanguage::name("pt-BR"), "Portuguese (Brazil)");
    EXPECT_EQ(NarrationLanguage::name("qqq"), "qqq");
    EXPECT_EQ(NarrationLanguage::nativeName("de"), "Deutsch");
    EXPECT_EQ(NarrationLanguage::nativeName("en-GB"), std::nullopt);
    EXPECT_EQ(NarrationLanguage::menuTitle("en-GB"), "English (United Kingdom)");
    EXPECT_EQ(NarrationLanguage::menuTitle("de"), "German \u00B7 Deutsch");
    EXPECT_EQ(NarrationLanguage::directionSentence("en-US"), std::nullopt);
    EXPECT_EQ(NarrationLanguage::directionSentence("de"),
              "The narration is in German: speak it as a native German speaker.");
    EXPECT_EQ(NarrationLanguage::directionSentence("pt-BR"),
              "The narration is in Portuguese (Brazil): speak it as a native Portuguese (Brazil) speaker.");
}

TEST(NarrationLanguage, TheMenuListsEveryTagOnceInNaturalOrder) {
    const auto menu = NarrationLanguage::menu();
    ASSERT_EQ(menu.size(), 60u);
    EXPECT_EQ(menu.front().title, "Afrikaans");
    EXPECT_EQ(menu[1].tag, "sq");
    for (std::size_t i = 1; i < menu.size(); ++i)
        EXPECT_LE(menu[i - 1].title, menu[i].title) << menu[i].title;
    EXPECT_EQ(NarrationLanguage::menu("de").size(), 60u);
    EXPECT_EQ(NarrationLanguage::menu("PT").size(), 60u);
    const auto withBrazil = NarrationLanguage::menu("pt-BR");
    ASSERT_EQ(withBrazil.size(), 61u);
    std::set<std::string> tags;
    for (const auto& entry : withBrazil)
        tags.insert(entry.tag);
    EXPECT_EQ(tags.size(), 61u);
}

TEST(NarrationLanguage, SpeechLocalesFollowRegionsAndPreferences) {
    using List = std::vector<std::string>;
    EXPECT_EQ(NarrationLanguage::macDefault({}), "en");
    EXPECT_EQ(NarrationLanguage::macDefault({"xx-YY", "fr-CA", "de"}), "fr");
    EXPECT_EQ(NarrationLanguage::macDefault({"xx"}), "en");
    const std::vector<std::tuple<std::string, List, std::string>> cases = {
        {"en", {"de-AT"}, "en-US"},       {"de", {"de-AT"}, "de-AT"}, {"de", {"de", "de-CH"}, "de-DE"},
        {"de", {}, "de-DE"},              {"es-mx", {}, "es-MX"},     {"pt-br", {}, "pt-BR"},
        {"zh-Hant-TW", {}, "zh-TW"},      {"ja", {}, "ja-JP"},        {"qqq", {}, "qqq"},
    };
    for (const auto& [tag, preferred, locale] : cases)
        EXPECT_EQ(NarrationLanguage::macLocale(tag, preferred), locale) << tag;
}

TEST(NarrationLanguage, TheSettingKeepsOnlyValidTags) {
    WendlorinTests::TemporaryFolder config;
    WendlorinTests::ScopedEnvironment xdg{"XDG_CONFIG_HOME", config.path().string()};
    auto store = *PlatformKit::Defaults::named("language-test");
    NarrationLanguageSetting setting(store, {"fr-CA"});
    EXPECT_EQ(setting.stored(), std::nullopt);
    EXPECT_EQ(setting.read(), "fr");
    setting.write("pt-BR");
    setting.write("EN");
    EXPECT_EQ(setting.read(), "pt-BR");
    store.set("narrationLanguage", DodedaZid::JSONValue("EN"));
    EXPECT_EQ(setting.stored(), std::nullopt);
    EXPECT_EQ(setting.read(), "fr");
}

} // namespace
} // namespace VudodUro
