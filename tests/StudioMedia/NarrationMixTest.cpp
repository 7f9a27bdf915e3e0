#include "StudioMedia/Audio/NarrationMix.h"
#include "StudioMedia/Audio/VoicePolish.h"
#include "tests/StudioMedia/AudioTestSupport.h"
#include "tests/StudioMedia/FakeReaders.h"

#include "PlatformKit/Hashing/SHA256.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace StudioMedia;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::MemoryVoices;

namespace {

NarrationBeat beat(const std::string& id, std::int64_t start, std::int64_t samples) {
    return NarrationBeat{id, start, samples, "voices/" + id + ".wav", {}, false, {}};
}

AudioPlan plan(std::int64_t total, std::vector<NarrationBeat> beats) {
    return AudioPlan{total, 48000, std::move(beats), {}, {}, {}, {}, {}};
}

TEST(NarrationMix, FadesOnlyAbruptEdges) {
    const std::vector<std::int16_t> quiet = {20, -30}, loud = {40, 0}, second = {20, -35}, minimum = {0, -32768};
    const auto fades = NarrationMix::EdgeFades::from(300, loud, {});
    EXPECT_EQ(fades, (NarrationMix::EdgeFades{300, 150, true, false}));
    EXPECT_EQ(fades.gain(0), 0.5 - 0.5 * std::cos(0.5 * M_PI / 150));
    EXPECT_EQ(fades.gain(150), 1);
    EXPECT_TRUE(NarrationMix::EdgeFades::from(300, second, {}).fadesIn);
    EXPECT_TRUE(NarrationMix::EdgeFades::from(300, {}, minimum).fadesOut);
    EXPECT_TRUE(NarrationMix::EdgeFades::from(1000, quiet, quiet).isEmpty());
    EXPECT_EQ(NarrationMix::EdgeFades::from(1000, quiet, quiet).length, 240);
    EXPECT_TRUE(NarrationMix::EdgeFades::from(1, loud, loud).isEmpty());
    const auto out = NarrationMix::EdgeFades::from(1000, {}, {0, 900});
    EXPECT_EQ(out.gain(759), 1);
    EXPECT_EQ(out.gain(999), 0.5 - 0.5 * std::cos(0.5 * M_PI / 240));
}

TEST(NarrationMix, MixesRangesFromTheVoicesThatOverlapThem) {
    MemoryVoices voices;
    voices.voices["a"] = std::vector<std::int16_t>(10000, 32767);
    voices.voices["b"] = std::vector<std::int16_t>(10000, 32767);
    voices.voices["c"] = {20, 20, 1000, -1000, 20, 20};
    const auto p = plan(100000, {beat("a", 1000, 10000), beat("b", 5000, 10000), beat("c", 50000, 6)});

    // Two full-scale voices overlap and are clamped to 1; the fade-in of a shows first.
    const auto mixed = NarrationMix::mixRange(p, voices, 0, 20000, {}, false);
    EXPECT_EQ(mixed[999], 0);
    EXPECT_EQ(mixed[1000], static_cast<float>(0.5 - 0.5 * std::cos(0.5 * M_PI / 240)));
    EXPECT_EQ(mixed[6000], 1.0f);
    EXPECT_EQ(mixed[12000], 1.0f);

    // A range that touches no beat is silence, and no file is read.
    voices.reads.clear();
    EXPECT_EQ(NarrationMix::mixRange(p, voices, 20000, 1000, {}, false), std::vector<float>(1000, 0.0f));
    EXPECT_TRUE(voices.reads.empty());

    // The plain samples of a voice without abrupt edges, times its beat gain.
    const auto c = NarrationMix::mixRange(p, voices, 50000, 6, {{"c", 0.5}}, false);
    EXPECT_EQ(c[2], static_cast<float>(1000 / 32767.0 * 0.5));
    EXPECT_EQ(c[3], static_cast<float>(-1000 / 32768.0 * 0.5));

    // With the high-pass filter, up to 2400 samples before the range settle the filter.
    voices.reads.clear();
    NarrationMix::mixRange(p, voices, 2000, 100, {}, true);
    EXPECT_EQ(voices.reads.front(), std::make_tuple(std::string("a"), 0, 1100));
    voices.reads.clear();
    NarrationMix::mixRange(p, voices, 6000, 100, {}, true);
    EXPECT_EQ(voices.reads.front(), std::make_tuple(std::string("a"), 2600, 2500));

    EXPECT_NO_THROW(NarrationMix::mixRange(p, voices, 99000, 1000, {}, false));
    const std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> refusals = {
        {99000, 1001, "Invalid audio sample range."},
        {-1, 10, "Invalid audio sample range."},
        {0, -1, "Invalid audio sample range."},
    };
    for (const auto& [start, count, message] : refusals)
        EXPECT_THAT([&] { NarrationMix::mixRange(p, voices, start, count, {}, false); },
                    ThrowsMessage<WAVError>(StrEq(message)));
    auto wrongRate = p;
    wrongRate.sampleRate = 44100;
    EXPECT_THAT([&] { NarrationMix::mixRange(wrongRate, voices, 0, 1, {}, false); },
                ThrowsMessage<WAVError>(StrEq("Canonical voices must use 48 kHz.")));
    voices.voices["b"].pop_back();
    EXPECT_THAT([&] { NarrationMix::mixRange(p, voices, 6000, 1, {}, false); },
                ThrowsMessage<WAVError>(StrEq("Voice b changed: its file length does not match the edit.")));
}

TEST(NarrationMix, ValidatesThePlanAndItsVoiceFiles) {
    WendlorinTests::TemporaryFolder folder;
    const auto voice = WAV::bytes(std::vector<float>(100, 0.25f), 48000);
    WendlorinTests::writeAll(folder / "voices/a.wav", voice);
    WendlorinTests::writeAll(folder / "voices/long.wav", voice + "x");
    WendlorinTests::writeAll(folder / "voices/44k.wav", WAV::bytes(std::vector<float>(100, 0.25f), 44100));

    auto good = beat("a", 900, 100);
    good.sha = PlatformKit::sha256Hex(voice);
    EXPECT_NO_THROW(NarrationMix::validate(plan(1000, {good}), folder.path()));
    auto emptySha = beat("a", 0, 100);
    emptySha.sha = "";
    EXPECT_NO_THROW(NarrationMix::validate(plan(1000, {emptySha}), folder.path()));
    EXPECT_NO_THROW(NarrationMix::validate(plan(691'200'000, {}), folder.path()));

    auto estimated = beat("a", 0, 100);
    estimated.estimated = true;
    auto unrecorded = beat("u", 0, 100);
    unrecorded.path.reset();
    auto changed = beat("a", 0, 100);
    changed.sha = std::string(64, '0');
    const std::vector<std::tuple<std::string, AudioPlan, std::string>> cases = {
        {"no samples", plan(0, {}), "Invalid compiled frame/sample plan."},
        {"44.1 kHz plan", AudioPlan{1000, 44100, {}, {}, {}, {}, {}, {}}, "Invalid compiled frame/sample plan."},
        {"over four hours", plan(691'200'001, {}), "This render exceeds the four-hour limit."},
        {"estimated", plan(1000, {estimated}), "Invalid or unrecorded narration: a."},
        {"unrecorded", plan(1000, {unrecorded}), "Invalid or unrecorded narration: u."},
        {"empty", plan(1000, {beat("a", 0, 0)}), "Invalid or unrecorded narration: a."},
        {"before the start", plan(1000, {beat("a", -1, 100)}), "Invalid or unrecorded narration: a."},
        {"past the end", plan(1000, {beat("a", 901, 100)}), "Invalid or unrecorded narration: a."},
        {"one byte longer", plan(1000, {beat("long", 0, 100)}), "Voice long length changed."},
        {"digest", plan(1000, {changed}), "Voice a changed on disk."},
        {"44.1 kHz voice", plan(1000, {beat("44k", 0, 100)}), "Narration must be canonical 48 kHz mono PCM16 WAV."},
    };
    for (const auto& [name, p, message] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THAT([&] { NarrationMix::validate(p, folder.path()); }, ThrowsMessage<WAVError>(StrEq(message)));
    }
}

TEST(VoicePolish, LevelsBeatsTowardTheirMedian) {
    MemoryVoices voices;
    const double base = 3000;
    voices.voices["loud"] = WendlorinTests::sineVoice(48000, base * std::pow(10, 3.0 / 20));
    voices.voices["middle"] = WendlorinTests::sineVoice(48000, base);
    voices.voices["quiet"] = WendlorinTests::sineVoice(48000, base * std::pow(10, -3.0 / 20));
    voices.voices["near"] = WendlorinTests::sineVoice(48000, base * std::pow(10, 0.5 / 20));
    voices.voices["short"] = WendlorinTests::sineVoice(11999, base);
    voices.voices["silent"] = std::vector<std::int16_t>(48000, 0);
    const auto p = plan(1'000'000, {beat("loud", 0, 48000), beat("middle", 50000, 48000), beat("quiet", 100000, 48000),
                                    beat("near", 150000, 48000), beat("short", 200000, 11999),
                                    beat("silent", 300000, 48000)});
    const auto gains = VoicePolish::beatGains(p, voices, JSMath::Contraction::v8Arm64);
    // Median of -20, -23, -26 and -22.5 (relative): halfway between middle and near.
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_NEAR(gains.at("loud"), std::pow(10, -2.75 / 20), 2e-3);
    EXPECT_NEAR(gains.at("quiet"), std::pow(10, 3.25 / 20), 2e-3);

    // Fewer than two measured beats: nothing to level.
    EXPECT_TRUE(VoicePolish::beatGains(plan(1'000'000, {beat("loud", 0, 48000), beat("short", 50000, 11999),
                                                         beat("silent", 100000, 48000)}),
                                       voices, JSMath::Contraction::v8Arm64)
                    .empty());

    // A beat 10 LU under the median is raised by at most 4 dB, and no further than its
    // peak allows.
    MemoryVoices peaks;
    peaks.voices["a"] = WendlorinTests::sineVoice(48000, 10000);
    peaks.voices["b"] = WendlorinTests::sineVoice(48000, 10000);
    peaks.voices["capped"] = WendlorinTests::sineVoice(48000, 10000 * std::pow(10, -10.0 / 20));
    peaks.voices["spiky"] = WendlorinTests::sineVoice(48000, 10000 * std::pow(10, -10.0 / 20));
    peaks.voices["spiky"][24000] = 26000;
    const auto raised = VoicePolish::beatGains(
        plan(1'000'000, {beat("a", 0, 48000), beat("b", 0, 48000), beat("capped", 0, 48000), beat("spiky", 0, 48000)}),
        peaks, JSMath::Contraction::v8Arm64);
    EXPECT_EQ(raised.at("capped"), JSMath::pow(10, 0.2, JSMath::Contraction::v8Arm64));
    VoicePolish::HighPass80Hz filter;
    double peak = 0;
    for (const auto v : peaks.voices["spiky"])
        peak = std::max(peak, std::fabs(filter.process(JSNumber::sampleValue(v))));
    EXPECT_GT(peak * JSMath::pow(10, 0.2, JSMath::Contraction::v8Arm64), 0.944);
    EXPECT_EQ(raised.at("spiky"), 0.944 / peak);
    EXPECT_GT(raised.at("spiky"), 1);
}

} // namespace
