#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/PostProcessing/SilenceTrim.h"
#include "VudodUro/PostProcessing/TailCleanup.h"
#include "VudodUro/VudodUroError.h"

#include "tests/VudodUro/AudioTestSupport.h"
#include "tests/VudodUro/ESpeakTake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace VudodUro {
namespace {

using namespace VudodUroTests;

// A sine of amplitude 0.3 for `loud` seconds followed by exact silence up to `total`.
std::vector<float> toneThenSilence(double loud, std::int64_t total) {
    auto samples = sine(220, 48000, static_cast<std::size_t>(total), 0.3);
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(loud * 48000), samples.end(), 0.0f);
    return samples;
}

CharacterAlignment endingAt(double end) {
    return {std::vector<std::string>{"a", "b"}, std::vector<double>{0, end / 2}, std::vector<double>{end / 2, end}};
}

// Noise of the given level for the given seconds, from a fixed seed.
std::vector<float> noise(double seconds, float level) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-level, level);
    std::vector<float> out(static_cast<std::size_t>(seconds * 48000));
    for (auto& s : out)
        s = spread(random);
    return out;
}

void append(std::vector<float>& to, const std::vector<float>& more) { to.insert(to.end(), more.begin(), more.end()); }

std::string audioError(const std::function<void()>& run) {
    try {
        run();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error.kind(), VudodUroError::Kind::audio);
        return error.what();
    }
    return "(no error)";
}

TEST(TailCleanup, OptionsDisabledAndMissingAlignment) {
    EXPECT_EQ(TailCleanupOptions(), TailCleanupOptions(true, false));
    const std::vector<float> samples(4800, 0.1f);
    const auto disabled = TailCleanup::clean(samples, endingAt(0.05), TailCleanupOptions(false, false));
    EXPECT_EQ(disabled.samples, samples);
    EXPECT_EQ(jsonString(disabled.metadata()), R"({"applied":false,"trimmedSamples":0,"reason":"disabled"})");
    for (const auto& alignment : {std::optional<CharacterAlignment>{},
                                  std::optional<CharacterAlignment>{CharacterAlignment{
                                      std::vector<std::string>{" ", "\n"}, std::vector<double>{0, 0}, std::vector<double>{1, 1}}}})
        EXPECT_EQ(TailCleanup::clean(samples, alignment, {}).reason, "missing alignment");
    EXPECT_EQ(audioError([] { TailCleanup::clean({}, std::nullopt, {}); }),
              "Tail cleanup needs non-empty 48 kHz mono samples.");
}

TEST(TailCleanup, TrimBeyondTheAlignmentAndItsLimits) {
    // 0.7 s whose speech and last aligned letter end at 0.5 s: cut at the quietest point
    // from 26,400 on, ending on a 1,200-sample fade.
    const auto take = toneThenSilence(0.5, 33600);
    const auto result = TailCleanup::clean(take, endingAt(0.5), {});
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(result.reason, "trimmed audio beyond the final aligned character with a short fade");
    ASSERT_EQ(result.samples.size(), 26400u);
    EXPECT_EQ(result.trimmedSamples, 7200);
    EXPECT_EQ(result.samples.back(), 0.0f);
    EXPECT_EQ(jsonString(result.metadata()),
              R"({"applied":true,"trimmedSamples":7200,"originalSamples":33600,"alignmentEndSeconds":0.5,"cutSeconds":0.55,)"
              R"("reason":"trimmed audio beyond the final aligned character with a short fade"})");

    // Keeping the duration: silence instead of the cut.
    const auto kept = TailCleanup::clean(take, endingAt(0.5), TailCleanupOptions(true, true));
    ASSERT_EQ(kept.samples.size(), 33600u);
    EXPECT_EQ(kept.trimmedSamples, 0);
    EXPECT_EQ(kept.silencedSamples, 7200);
    EXPECT_TRUE(std::all_of(kept.samples.begin() + 26399, kept.samples.end(), [](float s) { return s == 0.0f; }));

    // An excess just under 35 ms and just over 550 ms is left alone.
    const auto within = TailCleanup::clean(toneThenSilence(0.5, 24000 + 3360 + 1679), endingAt(0.5), {});
    EXPECT_FALSE(within.applied);
    EXPECT_EQ(within.reason, "tail is within normal ending allowance");
    EXPECT_EQ(jsonString(within.metadata()),
              R"({"applied":false,"trimmedSamples":0,"alignmentEndSeconds":0.5,"reason":"tail is within normal ending allowance"})");
    EXPECT_EQ(TailCleanup::clean(toneThenSilence(0.5, 24000 + 3360 + 26401), endingAt(0.5), {}).reason,
              "ambiguous tail exceeds cleanup limit");
}

TEST(TailCleanup, MetadataRefusals) {
    TailCleanupResult result;
    result.reason = std::string(2001, 'x');
    EXPECT_EQ(audioError([&] { result.metadata(); }), "Voice-cleanup diagnostic is too large.");
    result.reason = std::string(1000, 'x') + std::string(500, '\0') + "\xF0\x9F\x98\x80";
    EXPECT_NO_THROW(result.metadata());
    result.reason = "ok";
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), -1.0, std::numeric_limits<double>::infinity()}) {
        result.alignmentEndSeconds = bad;
        EXPECT_EQ(audioError([&] { result.metadata(); }), "Invalid voice-cleanup timing.");
    }
    result.alignmentEndSeconds.reset();
    result.originalSamples = 9'007'199'254'740'992;
    EXPECT_EQ(audioError([&] { result.metadata(); }), "Invalid voice-cleanup timing.");
    result.originalSamples.reset();
    result.trimmedSamples = -1;
    EXPECT_EQ(audioError([&] { result.metadata(); }), "Invalid voice-cleanup metadata.");
}

TEST(TailAnalysis, SoundEndAndAlignmentReaders) {
    // 0.1 s of zeros: too long to be a cut, the full length.
    auto zeros = toneThenSilence(0.4, 19200 + 4800);
    EXPECT_EQ(TailCleanup::soundEnd(zeros), 24000);
    // 50 ms of zeros after loud sound: the first zero.
    auto loud = toneThenSilence(0.4, 19200 + 2400);
    std::fill(loud.begin(), loud.begin() + 19200, 0.5f);
    EXPECT_EQ(TailCleanup::soundEnd(loud), 19200);
    // 50 ms of zeros after 30 ms below 0.01: still the first zero.
    std::fill(loud.begin() + 19200 - 1440, loud.begin() + 19200, 0.005f);
    EXPECT_EQ(TailCleanup::soundEnd(loud), 19200);

    const CharacterAlignment trailing{std::vector<std::string>{"a", " ", "b", "\n", "c"}, std::vector<double>{0, 1, 1, 2, 2},
                                      std::vector<double>{1, 5, 1.5, 6, -1}};
    EXPECT_EQ(TailCleanup::lastAlignedEnd(trailing), 1.5);
    const CharacterAlignment decreasing{std::vector<std::string>{"a", "b"}, std::vector<double>{0.5, 0.4}, std::vector<double>{0.6, 0.7}};
    EXPECT_FALSE(TailCleanup::lastSpoken(decreasing));
    const CharacterAlignment uneven{std::vector<std::string>{"a", "b"}, std::vector<double>{0}, std::vector<double>{0.6, 0.7}};
    EXPECT_FALSE(TailCleanup::lastSpoken(uneven));
    const auto spoken = TailCleanup::lastSpoken(CharacterAlignment{
        std::vector<std::string>{"a", "b", "."}, std::vector<double>{0, 0.1, 0.2}, std::vector<double>{0.1, 0.2, 0.3}});
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->index, 1u);
    EXPECT_TRUE(spoken->laterEndExists);
}

TEST(TailAnalysis, RunOnEnding) {
    // The voice goes on loud 0.1 s past the last letter and stops: cut near 20 ms after it.
    auto take = sine(220, 48000, 48000 + 4800, 0.3);
    take.resize(48000 + 4800 + 1200, 0.0f);
    const CharacterAlignment alignment{std::vector<std::string>{"a", "."}, std::vector<double>{0.5, 1.0},
                                       std::vector<double>{1.0, 1.05}};
    const auto cut = TailCleanup::runOnEnding(take, alignment);
    ASSERT_TRUE(cut);
    EXPECT_NEAR(static_cast<double>(*cut), 48960.0, 480.0);
    const auto result = TailCleanup::clean(take, alignment, {});
    EXPECT_EQ(result.reason, "trimmed a run-on ending back to the last spoken word with a fade");
    EXPECT_EQ(result.samples.size(), static_cast<std::size_t>(*cut));

    // Overruns of 0.04 s and 0.3 s, and a quiet frame between the word and the end, decline.
    for (const double overrun : {0.04, 0.3}) {
        auto other = sine(220, 48000, static_cast<std::size_t>((1.0 + overrun) * 48000), 0.3);
        other.resize(other.size() + 1200, 0.0f);
        EXPECT_FALSE(TailCleanup::runOnEnding(other, alignment)) << overrun;
    }
    auto paused = take;
    std::fill(paused.begin() + 49440, paused.begin() + 49440 + 480, 0.0f);
    EXPECT_FALSE(TailCleanup::runOnEnding(paused, alignment));
}

class ESpeakTakes : public ::testing::Test {
protected:
    static SpokenTake speech() { return speak("Open the settings and choose a folder"); }
};

TEST_F(ESpeakTakes, CleanSpeechIsUntouched) {
    auto take = speech();
    ASSERT_GT(take.speechEnd, 48000);
    // eSpeak's own ending, then 40 ms of quiet room tone.
    std::vector<float> tone = noise(0.04, 0.001f);
    append(take.samples, tone);
    const auto result = TailCleanup::clean(take.samples, take.alignment, {});
    EXPECT_FALSE(result.applied) << result.reason;
    EXPECT_EQ(result.samples, take.samples);
    EXPECT_EQ(WordTimings::fromAlignment(take.alignment).size(), 7u);
}

TEST_F(ESpeakTakes, IsolatedBurstLongAfterTheLastWordIsCutAndFaded) {
    auto take = speech();
    take.samples.resize(static_cast<std::size_t>(take.speechEnd), 0.0f);
    append(take.samples, std::vector<float>(38400, 0.0f)); // 0.8 s of silence
    append(take.samples, noise(0.05, 0.3));
    append(take.samples, std::vector<float>(480, 0.0f));
    const auto result = TailCleanup::clean(take.samples, take.alignment, {});
    EXPECT_EQ(result.reason, "removed isolated terminal burst after a long quiet gap; preserved preceding speech and pause");
    const std::int64_t burst = take.speechEnd + 38400;
    ASSERT_TRUE(result.burstStartSeconds);
    EXPECT_NEAR(*result.burstStartSeconds * 48000, static_cast<double>(burst), 240);
    EXPECT_NEAR(static_cast<double>(result.samples.size()), static_cast<double>(burst - 960), 240);
    EXPECT_EQ(result.samples.back(), 0.0f);
    EXPECT_GT(result.silenceStartSeconds.value_or(0) * 48000, static_cast<double>(take.speechEnd - 2400));
    const auto json = result.metadata();
    EXPECT_TRUE(json["burstStartSeconds"] && json["silenceStartSeconds"] && json["cutSeconds"]);
    // The speech itself is kept as it was.
    EXPECT_TRUE(std::equal(take.samples.begin(), take.samples.begin() + take.speechEnd, result.samples.begin()));
}

TEST_F(ESpeakTakes, StraySoundAfterThePauseIsRemoved) {
    auto take = speech();
    take.samples.resize(static_cast<std::size_t>(take.speechEnd), 0.0f);
    append(take.samples, std::vector<float>(14400, 0.0f)); // 0.3 s pause
    append(take.samples, noise(0.2, 0.2));                 // a stray breath
    // The closing full stop is aligned after the last letter.
    const double end = static_cast<double>(take.speechEnd) / 48000;
    take.alignment.characters->push_back(".");
    take.alignment.startTimes->push_back(end);
    take.alignment.endTimes->push_back(end + 0.1);
    const auto result = TailCleanup::clean(take.samples, take.alignment, {});
    EXPECT_EQ(result.reason,
              "removed isolated terminal burst or extra sound after a pause that follows the last spoken word; preserved the pause");
    const std::int64_t stray = take.speechEnd + 14400;
    // 20 ms before the stray sound; the pause before it is kept.
    EXPECT_NEAR(static_cast<double>(result.samples.size()), static_cast<double>(stray - 960), 240);
    EXPECT_EQ(result.samples.back(), 0.0f);
    EXPECT_NEAR(result.burstStartSeconds.value_or(0) * 48000, static_cast<double>(stray), 240);
}

TEST_F(ESpeakTakes, AbruptEndingIsFaded) {
    auto take = speech();
    // Cut in the loudest 10 ms of the last word.
    const std::int64_t lastStart = static_cast<std::int64_t>(take.alignment.startTimes->back() * 48000);
    std::int64_t cut = lastStart + 480;
    double best = 0;
    for (std::int64_t at = lastStart + 480; at < take.speechEnd; at += 48) {
        const double level = TailCleanup::endRMS(take.samples, 0.01, at);
        if (level > best) {
            best = level;
            cut = at;
        }
    }
    ASSERT_GT(best, 0.01);
    take.samples.resize(static_cast<std::size_t>(cut));
    // The alignment ends 20 ms before the audio stops.
    CharacterAlignment alignment = take.alignment;
    const double end = static_cast<double>(cut) / 48000 - 0.02;
    for (auto* times : {&*alignment.startTimes, &*alignment.endTimes})
        for (auto& t : *times)
            t = std::min(t, end);
    const auto result = TailCleanup::clean(take.samples, alignment, {});
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(result.samples.size(), take.samples.size());
    EXPECT_EQ(result.samples.back(), 0.0f);
    EXPECT_EQ(result.fadedSeconds, 0.012);
    EXPECT_EQ(result.reason, "tail is within normal ending allowance; faded an abrupt ending (the audio stops at speech "
                             "level; regenerate if the last word sounds cut off)");
    EXPECT_FALSE(result.metadata()["fadedSeconds"]);
    // Only the last 12 ms changed.
    EXPECT_TRUE(std::equal(take.samples.begin(), take.samples.end() - 576, result.samples.begin()));
}

TEST_F(ESpeakTakes, TrimKeepsWordsOnTheirSound) {
    auto take = speech();
    std::vector<float> padded(24000, 0.0f); // 0.5 s before
    append(padded, take.samples);
    padded.resize(padded.size() + 24000, 0.0f);
    const auto trimmed = SilenceTrim::trim(padded);
    EXPECT_GE(trimmed.leadTrimmedSamples, 21600);
    EXPECT_GT(trimmed.tailTrimmedSamples, 0);
    std::vector<WordTiming> words = WordTimings::fromAlignment(take.alignment);
    for (auto& word : words) {
        word.start += 0.5;
        word.end += 0.5;
    }
    const auto moved = trimmed.words(words);
    ASSERT_EQ(moved.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_NEAR(moved[i].start, words[i].start - trimmed.leadSeconds(), 1e-6);
    EXPECT_LE(moved.back().end, trimmed.durationSeconds());
}

} // namespace
} // namespace VudodUro
