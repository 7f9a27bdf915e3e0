// Word comparison under the named normalisations, number phrases, the spacing rule and
// excused passages, differences as JSON, 16 kHz input, transcription hints and glossary
// names.
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Listening/ListeningComparison.h"
#include "VudodUro/Listening/ListeningGlossary.h"
#include "VudodUro/Listening/SpeechTranscriber.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

using Op = ListeningDifference::Operation;
using Status = ListeningComparisonResult::Status;
using Words = std::vector<std::string>;

TEST(ListeningComparison, WordsJoinsAndNumberPhrases) {
    const auto& studio = ListeningNormalization::studio();
    EXPECT_EQ(ListeningComparison::words("Café Straße, it\u2019s TARN\u00A0wisp! tarn-wisp seven eleven", studio),
              (Words{"cafe", "strasse", "it's", "tarnwisp", "tarn", "wisp", "7", "eleven"}));
    const std::vector<std::pair<std::string, std::string>> joins = {
        {"tarn wisp", "tarnwisp"}, {"tarn  wisp", "tarnwisp"}, {"tarnwisp", "tarnwisp"}, {"tarn wisps", "tarnwisps"},
        {"a tarn", "a tarn"}};
    for (const auto& [text, joined] : joins)
        EXPECT_EQ(ListeningComparison::applyJoin({"tarn", "wisp"}, text), joined) << text;
    EXPECT_EQ(ListeningComparison::applyJoin({"", "wisp"}, "x wisp"), "x wisp");

    const std::vector<std::pair<Words, Words>> phrases = {
        {{"twenty", "one"}, {"21"}},
        {{"one", "hundred", "and", "five"}, {"105"}},
        {{"two", "thousand", "three", "hundred"}, {"2300"}},
        {{"twenty", "first"}, {"21st"}},
        {{"first"}, {"1st"}},
        {{"twelfth"}, {"12th"}},
        {{"nineteen", "eighty", "four"}, {"19", "84"}},
        {{"twenty", "twenty"}, {"20", "20"}},
        {{"a", "hundred"}, {"a", "100"}},
        {{"one", "hundred", "and"}, {"100", "and"}},
        {{"and", "one"}, {"and", "1"}},
        {{"twenty", "second", "place"}, {"22nd", "place"}},
        {{"eleventh", "third"}, {"11th", "3rd"}},
        {{"hundred", "hundred", "hundred", "hundred", "hundred", "hundred", "hundred", "hundred", "hundred", "hundred",
          "hundred"},
         {"9223372036854775807"}},
    };
    for (const auto& [in, out] : phrases)
        EXPECT_EQ(ListeningComparison::numberPhrases(in), out) << in.front();
}

TEST(ListeningComparison, VerdictsUnderEachNormalization) {
    struct Case {
        std::string expected, heard;
        ListeningNormalization normalization;
        Status status;
        double rate;
        bool spacingOnly;
    };
    auto spelling = ListeningNormalization::generic();
    spelling.spellingOnlyIsMatch = true;
    const auto& studio = ListeningNormalization::studio();
    const auto& generic = ListeningNormalization::generic();
    const auto plain = ListeningNormalization::javaScriptStudio();
    const std::vector<Case> cases = {
        {"WordPress", "Word Press", studio, Status::mismatch, 2, true},
        {"WordPress", "Word Press", generic, Status::match, 0, false},
        {"twenty one percent", "21%", studio, Status::match, 0, false},
        {"don't", "dont", studio, Status::match, 0, false},
        {"don't", "dont", plain, Status::mismatch, 1, false},
        {"colour", "color", generic, Status::mismatch, 1, false},
        {"colour", "color", spelling, Status::match, 0, false},
        {"ok", "okay", spelling, Status::match, 0, false},
        {"eleven", "11", spelling, Status::match, 0, false},
        {"eleven", "11", generic, Status::match, 0, false},
        {"eleven", "11", plain, Status::mismatch, 1, false},
        {"the first", "the 1st", generic, Status::match, 0, false},
        {"", "", generic, Status::match, 0, false},
        {"", "one two three", plain, Status::mismatch, 3, false},
        {"open the settings window now", "open the setting window", generic, Status::mismatch, 0.4, false},
        {"a b c", "a c", generic, Status::mismatch, 0.333, false},
    };
    for (const auto& c : cases) {
        const auto result = ListeningComparison::compare(c.expected, c.heard, c.normalization);
        EXPECT_EQ(result.status, c.status) << c.expected << " / " << c.heard;
        EXPECT_EQ(result.wordErrorRate, c.rate) << c.expected << " / " << c.heard;
        EXPECT_EQ(result.differsOnlyInSpacing, c.spacingOnly) << c.expected << " / " << c.heard;
    }

    const auto press = ListeningComparison::compare("WordPress", "Word Press", studio);
    EXPECT_EQ(press.differences, (std::vector<ListeningDifference>{{Op::extra, std::nullopt, "word", 0},
                                                                   {Op::substitute, "wordpress", "press", 0}}));
    EXPECT_EQ(ListeningComparison::compare("", "one two three", plain).differences,
              (std::vector<ListeningDifference>{{Op::extra, std::nullopt, "1", 0},
                                                {Op::extra, std::nullopt, "2", 0},
                                                {Op::extra, std::nullopt, "3", 0}}));
    // Ties prefer a substitution, then a missing word.
    EXPECT_EQ(ListeningComparison::diff({"a", "b"}, {"c"}),
              std::make_pair(std::int64_t{2}, std::vector<ListeningDifference>{{Op::missing, "a", std::nullopt, 0},
                                                                               {Op::substitute, "b", "c", 1}}));
    EXPECT_EQ(ListeningNormalization::studio().strictWordsFromGlossary(ListeningProfile::fernhale().glossary),
              ListeningNormalization::studio().strictWords);
}

TEST(ListeningComparison, ExcusedPassagesAndDifferenceJSON) {
    const auto& generic = ListeningNormalization::generic();
    const auto narration = NarrationMarkup::parse("Say <voice lang='de'>guten Tag</voice> to everyone.");
    ASSERT_EQ(narration.plain, "Say guten Tag to everyone.");
    const auto heard = ListeningComparison::compare(narration.plain, "Say gluten tack to everyone.", generic);
    EXPECT_EQ(heard.differences.size(), 2u);
    const auto excused = ListeningComparison::excusingMarkedWords(heard, narration, generic);
    EXPECT_EQ(excused, (ListeningComparisonResult{0, {}, Status::match, false}));
    // A difference outside the passage stays and the rate counts it.
    const auto outside = ListeningComparison::compare(narration.plain, "Say gluten tack to someone.", generic);
    const auto kept = ListeningComparison::excusingMarkedWords(outside, narration, generic);
    EXPECT_EQ(kept.status, Status::mismatch);
    EXPECT_EQ(kept.wordErrorRate, 0.2);
    // A number phrase across the passage's edge makes the counts differ: unchanged.
    const auto across = NarrationMarkup::parse("twenty <voice lang='de'>one</voice> times");
    const auto result = ListeningComparison::compare(across.plain, "twenty won times", generic);
    EXPECT_EQ(ListeningComparison::excusingMarkedWords(result, across, generic), result);

    const ListeningDifference missing{Op::missing, "tarnwisp", std::nullopt, 3};
    EXPECT_EQ(jsonString(missing.jsonValue()), R"({"op":"missing","expected":"tarnwisp","at":3})");
    EXPECT_EQ(ListeningDifference::fromJSON(missing.jsonValue()), missing);
    for (const char* bad : {R"({"op":"moved","at":1})", R"({"op":"extra","at":1.5})", R"({"op":"extra"})", "[1]"})
        EXPECT_EQ(ListeningDifference::fromJSON(JSONParser::parse(bad)), std::nullopt) << bad;
}

TEST(Resample16k, GroupsInterpolationAndUnchanged) {
    std::vector<float> ten(10);
    for (std::size_t i = 0; i < ten.size(); ++i)
        ten[i] = static_cast<float>(i);
    EXPECT_EQ(Resample16k::convert(ten, 48000), (std::vector<float>{1, 4, 7}));
    EXPECT_EQ(Resample16k::convert(ten, 16000), ten);
    const std::vector<float> many(441, 0.25f);
    const auto down = Resample16k::convert(many, 44100);
    EXPECT_EQ(down.size(), 160u);
    EXPECT_FLOAT_EQ(down.back(), 0.25f);
    const auto up = Resample16k::convert(std::vector<float>{0, 1}, 8000);
    EXPECT_EQ(up, (std::vector<float>{0, 0.5f, 1, 1}));
}

TEST(TranscriptionHints, LanguagesTermsAndNames) {
    const auto narration = NarrationMarkup::parse(
        "Hello <voice lang='en'>there</voice> and <voice lang='fr'>bonjour</voice> <voice lang='fr'>salut</voice>");
    const auto hints = TranscriptionHints::make("Fernhale", narration, "en");
    EXPECT_EQ(hints.languages, (Words{"en", "fr"}));
    EXPECT_EQ(hints.otherLanguageTerms, (Words{"there", "bonjour", "salut"}));
    EXPECT_EQ(hints.withoutGlossary(), (TranscriptionHints{"", hints.languages, hints.otherLanguageTerms}));
    EXPECT_EQ(TranscriptionHints{}.language(), "en");
    EXPECT_EQ((TranscriptionHints{" alpha , ,beta,alpha", {"en"}, {" bonjour ", "alpha"}}.terms()),
              (Words{"alpha", "beta", "bonjour"}));

    const auto& studio = ListeningNormalization::studio();
    const std::vector<std::tuple<std::string, std::string, bool>> contains = {
        {"open the datagrid", "Data Grid", true}, {"the data grid", "Data Grid", true},
        {"Data Grids here", "Data Grid", true},   {"data big grid", "Data Grid", false},
        {"alphas", "alpha", true},                {"anything", "''", false},
        {"a Tarn Wisp app", "Tarn Wisp", true},   {"the data", "Data Grid", false},
    };
    for (const auto& [text, name, found] : contains)
        EXPECT_EQ(ListeningGlossaryNames::contains(text, name, studio), found) << text << " / " << name;
    EXPECT_EQ(ListeningGlossaryNames::names("Tailwind and CSS in tailwind", "CSS, Tailwind, CSS, HTML", studio),
              (Words{"CSS", "Tailwind"}));
    EXPECT_EQ(ListeningGlossaryNames::names("anything", "", studio), Words{});
}

// A listener that keeps every default passes on only the glossary of the hints.
TEST(SpeechTranscriber, DefaultsAndGlossaryHandOver) {
    struct Scripted : SpeechTranscriber {
        std::string glossary;
        std::string model() const override { return "scripted"; }
        std::string transcribe(std::span<const float>, const std::string&, const std::string& given,
                               std::stop_token) override {
            glossary = given;
            return "heard";
        }
        using SpeechTranscriber::transcribe;
    } listener;
    const std::vector<float> samples(16);
    EXPECT_EQ(listener.transcribe(samples, "x", TranscriptionHints{"Fernhale", {"de"}, {"hallo"}}), "heard");
    EXPECT_EQ(listener.glossary, "Fernhale");
    EXPECT_FALSE(listener.spellsItsOwnWay());
    EXPECT_FALSE(listener.hearsOtherLanguages());
    EXPECT_TRUE(listener.takesGlossary());
    EXPECT_TRUE(listener.firstListenTakesGlossary());
    EXPECT_FALSE(listener.paysPerListen());
    EXPECT_EQ(listener.secondListen(samples, {}), std::nullopt);
}

TEST(ListeningGlossary, TitleAndCapitalisedRuns) {
    const std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> cases = {
        {"Getting started: Editing layers", {}, "Getting started"},
        {"One two three four five six — more", {}, ""},
        {"Layers – the basics", {"Open the Brush Settings panel, then pick Soft Edge."}, "Layers, Brush Settings, Soft Edge"},
        {"", {"Click Save."}, "Save"},
        {"", {"Click Save New Project Template File."}, ""},
        {"", {"Click Save as New Project Template File."}, "Save, New Project Template File"},
        {"", {"“Figures” shows the chart. Then Export."}, "Figures, Export"},
        {"", {"Open Anna's folder", "Open Anna’s folder and ANNA too"}, "Anna"},
        {"", {"Ask Bob, then I go; (Paris) Texas is far"}, "Bob, Paris Texas"},
        {"", {}, ""},
    };
    for (const auto& [title, texts, glossary] : cases)
        EXPECT_EQ(ListeningGlossary::derive(title, texts), glossary) << title;

    // Texts after the one that reached forty terms are not read.
    std::string many;
    for (int i = 0; i < 45; ++i)
        many += "Use Term" + std::to_string(i) + ". ";
    const auto derived = ListeningGlossary::derive("", {many, "Open Later."});
    EXPECT_EQ(std::count(derived.begin(), derived.end(), ','), 39);
    EXPECT_EQ(derived.find("Later"), std::string::npos);
    EXPECT_TRUE(derived.ends_with("Term39"));
}

} // namespace
} // namespace VudodUro
