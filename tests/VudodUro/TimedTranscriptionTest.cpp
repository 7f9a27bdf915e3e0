// Timed transcription of long recordings: chunks cut at quiet points, silent chunks never
// sent, results moved onto one time line with the first language heard, long segments
// split at pauses and sentence ends, word-less segments tightened to the voiced audio.
#include "VudodUro/Cancellation.h"
#include "VudodUro/Listening/TimedTranscription.h"

#include "tests/VudodUro/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

using Word = TimedTranscript::Word;
using Segment = TimedTranscript::Segment;

// Hears every chunk as one word from 0.5 s to 1 s and one long segment with words; reports
// a language of its own.
struct ScriptedTimed : TimedSpeechTranscriber {
    double chunk = 10;
    std::string reports = "de";
    std::vector<std::size_t> sizes;
    std::vector<std::optional<std::string>> languages;

    std::string model() const override { return "scripted"; }
    std::string transcribe(std::span<const float>, const std::string&, const std::string&, std::stop_token) override {
        return "";
    }
    using SpeechTranscriber::transcribe;
    std::string displayName() const override { return "scripted"; }
    double chunkSeconds() const override { return chunk; }
    TimedTranscript transcribeTimed(std::span<const float> samples, const std::optional<std::string>& language,
                                    const std::string&, std::stop_token) override {
        sizes.push_back(samples.size());
        languages.push_back(language);
        return {reports,
                {{0.5, 1.0, "word", {{"word", 0.5, 1.0}}},
                 {1.0, 1.5, "  ", {}},
                 {0.0, 24.0, "a b. c", {{"a", 0.0, 1.0}, {"b.", 1.0, 2.0}, {"c", 2.0, 24.0}}}}};
    }
};

std::vector<float> tone(std::size_t count, float amplitude) {
    std::vector<float> out = VudodUroTests::sine(200, 16000, count, amplitude);
    return out;
}

TEST(TimedTranscription, ChunkBoundsCutAtTheQuietestPoint) {
    EXPECT_EQ(TimedTranscription::chunkBounds(tone(480'000, 0.5f), 300),
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 480'000}}));
    EXPECT_EQ(TimedTranscription::chunkBounds({}, 300), (std::vector<std::pair<std::size_t, std::size_t>>{}));
    // Half a second is raised to one.
    const auto raised = TimedTranscription::chunkBounds(tone(20'000, 0.5f), 0.5);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_GE(raised[0].second, 12'800u + 800u);
    EXPECT_LE(raised[0].second, 16'000u - 800u);

    // 25 s with a quiet tenth of a second at 9.0 s: the first cut is in its middle.
    auto pcm = tone(400'000, 0.5f);
    std::fill(pcm.begin() + 144'000, pcm.begin() + 145'600, 0.0f);
    const auto bounds = TimedTranscription::chunkBounds(pcm, 10);
    ASSERT_GE(bounds.size(), 3u);
    EXPECT_EQ(bounds[0], std::make_pair(std::size_t{0}, std::size_t{144'800}));
    std::size_t at = 0;
    for (const auto& range : bounds) {
        EXPECT_EQ(range.first, at);
        EXPECT_LE(range.second - range.first, 160'000u);
        at = range.second;
    }
    EXPECT_EQ(at, pcm.size());
}

TEST(TimedTranscription, RunPlacesChunksOnOneTimeLine) {
    // Quiet tenths of a second at 9.0 s and 18.0 s fix the cuts at 9.05 s and 18.05 s; the
    // chunk between them is nearly silent (level below 0.0019) and is never sent.
    auto pcm = tone(400'000, 0.5f);
    for (std::size_t i = 144'000; i < 289'600; ++i)
        pcm[i] = i < 145'600 || i >= 288'000 ? 0.0f : (i % 2 ? 1 : -1) * 0.0019f;
    const auto bounds = TimedTranscription::chunkBounds(pcm, 10);
    ASSERT_EQ(bounds, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 144'800}, {144'800, 288'800}, {288'800, 400'000}}));
    ScriptedTimed listener;
    std::vector<double> progress;
    const auto transcript =
        TimedTranscription::run(listener, pcm, std::nullopt, "Fernhale", [&](double f) { progress.push_back(f); });
    EXPECT_EQ(progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
    EXPECT_EQ(listener.sizes, (std::vector<std::size_t>{bounds[0].second, bounds[2].second - bounds[2].first}));
    // The first chunk's language is asked of every later chunk and is the result's.
    EXPECT_EQ(listener.languages, (std::vector<std::optional<std::string>>{std::nullopt, "de"}));
    EXPECT_EQ(transcript.language, "de");

    const double shift = static_cast<double>(bounds[2].first) / 16000.0;
    // Per chunk: "word", then the 24 s segment split after "b." and before "c" (which would
    // make it longer than 20 s); the blank segment is dropped.
    ASSERT_EQ(transcript.segments.size(), 6u);
    EXPECT_EQ(transcript.segments[0], (Segment{0.5, 1.0, "word", {{"word", 0.5, 1.0}}}));
    EXPECT_EQ(transcript.segments[1], (Segment{0.0, 2.0, "a b.", {{"a", 0.0, 1.0}, {"b.", 1.0, 2.0}}}));
    EXPECT_EQ(transcript.segments[2], (Segment{2.0, 24.0, "c", {{"c", 2.0, 24.0}}}));
    EXPECT_EQ(transcript.segments[3], (Segment{0.5 + shift, 1.0 + shift, "word", {{"word", 0.5 + shift, 1.0 + shift}}}));

    // A given language wins over what the chunks report.
    ScriptedTimed english;
    EXPECT_EQ(TimedTranscription::run(english, pcm, "en", "").language, "en");
    EXPECT_EQ(english.languages, (std::vector<std::optional<std::string>>{"en", "en"}));

    // Silence costs no call; a stop request ends the run.
    ScriptedTimed quiet;
    EXPECT_EQ(TimedTranscription::run(quiet, std::vector<float>(200'000, 0.0f), std::nullopt, ""), TimedTranscript{});
    EXPECT_TRUE(quiet.sizes.empty());
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(TimedTranscription::run(quiet, pcm, std::nullopt, "", nullptr, stop.get_token()), CancellationError);
}

TEST(TimedTranscription, SegmentsFromWordsRefinedBoundsAndLanguageCodes) {
    const std::vector<Word> words = {{"Hello", 0, 0.4}, {" world", 0.4, 0.8}, {",", 0.8, 0.8}, {"again.", 0.9, 1.2},
                                     {" ", 1.2, 1.3},   {"Next", 2.0, 2.3},  {"one", 2.3, 2.6}};
    EXPECT_EQ(TimedTranscript::segmentsFromWords(words, 0.7, 20),
              (std::vector<Segment>{
                  {0, 1.2, "Hello world, again.", {{"Hello", 0, 0.4}, {"world", 0.4, 0.8}, {",", 0.8, 0.8}, {"again.", 0.9, 1.2}}},
                  {2.0, 2.6, "Next one", {{"Next", 2.0, 2.3}, {"one", 2.3, 2.6}}}}));

    // Loud frames 60 to 120 of a quiet recording: a word-less segment from 1 s to 3 s
    // becomes 1.15 s to 2.52 s; one shorter than 0.2 s after tightening stays as it was.
    std::vector<float> pcm(4 * 16000, 0.0f);
    for (std::size_t i = 60 * 320; i < 121 * 320; ++i)
        pcm[i] = (i % 2 ? 0.3f : -0.3f);
    const TimedTranscript transcript{"en", {{1.0, 3.0, "x", {}}, {2.4, 2.45, "y", {}}, {1.0, 3.0, "z", {{"z", 1.0, 3.0}}}}};
    const auto tightened = TimedTranscription::refined(transcript, pcm);
    EXPECT_NEAR(tightened.segments[0].start, 1.15, 1e-9);
    EXPECT_NEAR(tightened.segments[0].end, 2.52, 1e-9);
    EXPECT_EQ(tightened.segments[1], transcript.segments[1]);
    EXPECT_EQ(tightened.segments[2], transcript.segments[2]);
    EXPECT_EQ(TimedTranscription::refined(transcript, std::vector<float>(3199, 0.3f)), transcript);

    const std::vector<std::pair<std::string, std::string>> codes = {
        {"EN ", "en"}, {"eng", "en"}, {"English", "en"}, {"german", "de"}, {"deu", "de"}, {"Klingonese", ""}, {"", ""}};
    for (const auto& code : codes)
        EXPECT_EQ(TimedTranscription::languageCode(code.first), code.second) << code.first;
}

} // namespace
} // namespace VudodUro
