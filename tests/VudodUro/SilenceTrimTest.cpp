#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/PostProcessing/SilenceTrim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VudodUro {
namespace {

// Silence with loud frames (10 ms each) at the given frame indices.
std::vector<float> framesAt(std::size_t total, std::initializer_list<std::pair<std::size_t, std::size_t>> loud) {
    std::vector<float> samples(total * 480, 0.0f);
    for (const auto& [first, last] : loud)
        for (std::size_t i = first * 480; i < (last + 1) * 480; ++i)
            samples[i] = (i % 2 == 0) ? 0.5f : -0.5f;
    return samples;
}

TEST(SilenceTrim, VoicedRangeAndCuts) {
    EXPECT_EQ(VoicedRange::measure({}, 2400, 4800), (std::pair<std::int64_t, std::int64_t>{0, 0}));
    const auto empty = SilenceTrim::trim({});
    EXPECT_FALSE(empty.trimmed());
    // Pure silence and runs of only one or two frames: untouched.
    for (const auto& untouched : {framesAt(300, {}), framesAt(300, {{100, 101}, {150, 150}})}) {
        const auto result = SilenceTrim::trim(untouched);
        EXPECT_EQ(result.samples, untouched);
        EXPECT_FALSE(result.trimmed());
    }
    // Voice from the start to near the end: the margins cover the rest.
    const auto full = framesAt(300, {{4, 292}});
    EXPECT_FALSE(SilenceTrim::trim(full).trimmed());

    // Three voiced frames at 100...102 in 3 s of silence.
    const auto burst = framesAt(300, {{100, 102}});
    const auto result = SilenceTrim::trim(burst);
    EXPECT_EQ(result.leadTrimmedSamples, 45600);
    EXPECT_EQ(result.tailTrimmedSamples, 89760);
    ASSERT_EQ(result.samples.size(), 54240u - 45600u);
    // Quiet margins (below both thresholds) show the 240-sample fades at both cut edges.
    std::vector<float> loud(144000, 0.002f);
    std::fill(loud.begin() + 48000, loud.begin() + 96000, 1.0f);
    const auto faded = SilenceTrim::trim(loud);
    ASSERT_EQ(faded.samples.size(), 48000u + 2400u + 4800u);
    const auto& kept = faded.samples;
    EXPECT_EQ(kept.front(), 0.0f);
    EXPECT_FLOAT_EQ(kept[120], 0.001f);
    EXPECT_EQ(kept[240], 0.002f);
    EXPECT_EQ(kept.back(), 0.0f);
    EXPECT_FLOAT_EQ(kept[kept.size() - 1 - 120], 0.001f);
    EXPECT_EQ(kept[kept.size() - 1 - 240], 0.002f);

    // A click 10 unvoiced frames before the first strong run joins it; 11 frames apart it does not.
    EXPECT_EQ(VoicedRange::measure(framesAt(300, {{100, 100}, {111, 113}}), 0, 0).first, 100 * 480);
    EXPECT_EQ(VoicedRange::measure(framesAt(300, {{100, 100}, {112, 114}}), 0, 0).first, 112 * 480);
}

TEST(SilenceTrim, TimesMoveWithTheCut) {
    // Only the tail cut: times are only clamped (and brought to whole microseconds).
    const auto tailOnly = SilenceTrim::trim(framesAt(300, {{0, 100}}));
    EXPECT_EQ(tailOnly.leadTrimmedSamples, 0);
    EXPECT_GT(tailOnly.tailTrimmedSamples, 0);
    EXPECT_EQ(tailOnly.samples.front(), 0.5f);
    EXPECT_EQ(tailOnly.samples.back(), 0.0f);
    EXPECT_EQ(tailOnly.time(0.1234567), 0.123457);
    EXPECT_EQ(tailOnly.time(2.9), tailOnly.durationSeconds());

    SilenceTrim::Result lead{std::vector<float>(43200), 4800, 0};
    EXPECT_EQ(lead.words({{"a", 0.5, 0.75}, {"b", 0.05, 0.2}}), (std::vector<WordTiming>{{"a", 0.4, 0.65}, {"b", 0, 0.1}}));
    EXPECT_TRUE(std::isnan(lead.time(std::nan(""))));
    EXPECT_EQ(lead.time(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    const SilenceTrim::Result none{std::vector<float>(10), 0, 0};
    EXPECT_EQ(none.time(0.1234567), 0.1234567);

    const auto words = JSONParser::parse(R"([{"text":"a","start":0.5,"end":"x","extra":1},7])");
    EXPECT_EQ(jsonString(*lead.words(words)), R"([{"text":"a","start":0.4,"end":"x","extra":1},7])");
    const auto alignment = JSONParser::parse(
        R"({"characters":["a"],"character_start_times_seconds":[0.2,"x"],"character_end_times_seconds":[0.3],"other":[0.5]})");
    EXPECT_EQ(jsonString(*lead.alignment(alignment)),
              R"({"characters":["a"],"character_start_times_seconds":[0.1,"x"],"character_end_times_seconds":[0.2],"other":[0.5]})");
    EXPECT_EQ(jsonString(lead.recorded(std::nullopt)), R"({"leadTrimmedSamples":4800,"tailTrimmedSamples":0})");
    EXPECT_EQ(jsonString(lead.recorded(JSONParser::parse(R"({"tailTrimmedSamples":9,"applied":true})"))),
              R"({"tailTrimmedSamples":0,"applied":true,"leadTrimmedSamples":4800})");
}

} // namespace
} // namespace VudodUro
