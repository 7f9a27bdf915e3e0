#include "StudioMedia/Audio/AppSound.h"
#include "StudioMedia/Audio/ProgramMix.h"
#include "tests/StudioMedia/FakeReaders.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace StudioMedia;
using JSMath::Contraction;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

AudioMix::NarrationReader from(std::vector<float> signal) {
    return [signal = std::move(signal)](std::int64_t start, std::int64_t count) {
        return std::vector<float>(signal.begin() + start, signal.begin() + start + count);
    };
}

TEST(ProgramMix, HoldsPeaksUnderTheCeilingAhead) {
    std::vector<float> signal(48000, 0.0f);
    signal[24000] = 1.0f;
    ProgramMix mix(48000, from(signal), nullptr, 0, -1.5, Contraction::v8Arm64);
    std::vector<float> left;
    for (std::int64_t start = 0; start < 48000; start += 12000) {
        const auto [l, r] = mix.read(start, 12000);
        EXPECT_EQ(l, r);
        left.insert(left.end(), l.begin(), l.end());
    }
    const double ceiling = JSMath::pow(10, -1.5 / 20, Contraction::v8Arm64);
    EXPECT_NEAR(ceiling, 0.8414, 1e-4);
    EXPECT_LE(left[24000], ceiling + 1e-6);
    EXPECT_GT(left[24000], ceiling - 0.01);
    EXPECT_EQ(mix.limiting().stretches, 1);
    EXPECT_EQ(mix.limiting().limited, 1);
    EXPECT_GT(mix.limiting().maxReductionDb, 1.0);
    EXPECT_EQ(mix.limiting().limitedPercent(), 100);

    // The same program through one read: the same samples (stretches are absolute).
    ProgramMix once(48000, from(signal), nullptr, 0, -1.5, Contraction::v8Arm64);
    EXPECT_EQ(once.read(0, 48000).first, left);
    EXPECT_EQ(once.limiting(), mix.limiting());
}

TEST(ProgramMix, LeavesQuietProgramsAloneAndCountsStretches) {
    std::vector<float> signal(10000);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<float>(0.3 * std::sin(static_cast<double>(i) * 0.05));
    ProgramMix mix(10000, from(signal), nullptr, 0, -1.5, Contraction::v8Arm64);
    const auto [l, r] = mix.read(0, 10000);
    EXPECT_EQ(l, signal);
    EXPECT_EQ(mix.limiting(), (ProgramMix::Limiting{3, 0, 0}));

    ProgramMix silent(10000, from(std::vector<float>(10000, 0.0f)), nullptr, 0, -1.5, Contraction::v8Arm64);
    silent.read(0, 10000);
    EXPECT_EQ(silent.limiting(), (ProgramMix::Limiting{0, 0, 0}));
    EXPECT_EQ(silent.limiting().limitedPercent(), 0);
}

TEST(ProgramMix, IsReadInOrder) {
    ProgramMix mix(96000, from(std::vector<float>(96000, 0.1f)), nullptr, 0, -1.5, Contraction::v8Arm64);
    mix.read(0, 24000);
    mix.read(24000, 24000);
    EXPECT_THAT([&] { mix.read(48001, 24000); },
                ThrowsMessage<ProgramMix::OrderError>(StrEq("Program audio must be rendered in order.")));
    EXPECT_NO_THROW(mix.read(48000, 48000));
    EXPECT_THAT([&] { mix.read(0, 1); },
                ThrowsMessage<ProgramMix::OrderError>(StrEq("Program audio must be rendered in order.")));
}

AudioPlan planWithSpeech(std::int64_t total, std::int64_t start, std::int64_t samples, double duckDb,
                         std::vector<AppSoundSegment> segments, double gainDb = 0) {
    AudioPlan plan{total, 48000, {}, {}, {}, {}, {}, {}};
    if (samples > 0)
        plan.beats.push_back(NarrationBeat{"s", start, samples, {}, {}, false, {}});
    plan.appSound = AppSoundSettings{gainDb, duckDb, std::move(segments)};
    return plan;
}

TEST(AppSoundTrack, FadesPiecesAndDucksUnderSpeech) {
    WendlorinTests::MemoryVoices reader;
    reader.appSounds["app.wav"] = std::vector<std::int16_t>(200000, 16384);
    const double unit = 16384 / 32767.0;
    const auto edge = [](double p, double f) { return 0.5 - std::cos((p + 0.5) * M_PI / f) * 0.5; };

    // Edge fades: none below 2 samples, half the piece up to 480.
    const auto plan = planWithSpeech(300000, 0, 0, 0,
                                     {{"app.wav", 0, 0, 1}, {"app.wav", 100, 0, 600}, {"app.wav", 1000, 0, 10000}});
    AppSoundTrack track(plan, *plan.appSound, reader);
    const auto out = track.read(0, 12000);
    EXPECT_EQ(out[0], static_cast<float>(unit));
    EXPECT_EQ(out[100], static_cast<float>(edge(0, 300) * unit));
    EXPECT_EQ(out[100 + 300], static_cast<float>(unit * edge(299, 300)));
    EXPECT_EQ(out[1000 + 479], static_cast<float>(edge(479, 480) * unit));
    EXPECT_EQ(out[1000 + 480], static_cast<float>(unit));

    // Ducking: full inside the speech widened by 4800, ramps before and after, none far away.
    const auto ducked = planWithSpeech(300000, 100000, 48000, -12, {{"app.wav", 0, 0, 300000}});
    AppSoundTrack duckedTrack(ducked, *ducked.appSound, reader);
    const auto d = duckedTrack.read(0, 200000);
    // The recording has only 200,000 samples: the rest of the placement is silence.
    EXPECT_EQ(duckedTrack.read(250000, 10).at(5), 0.0f);
    EXPECT_EQ(d[50000], static_cast<float>(unit));
    const double full = JSMath::pow(10, -12.0 / 20, Contraction::v8Arm64);
    EXPECT_EQ(d[100000 - 4800], static_cast<float>(full * static_cast<float>(unit)));
    EXPECT_EQ(d[148000 + 4799], static_cast<float>(full * static_cast<float>(unit)));
    EXPECT_EQ(d[100000 - 4800 - 7200], static_cast<float>(unit));
    EXPECT_GT(d[100000 - 4800 - 3600], d[100000 - 4800]);
    EXPECT_LT(d[100000 - 4800 - 3600], d[50000]);
    EXPECT_LT(d[148000 + 4800 + 9600], d[50000]);
    EXPECT_EQ(d[148000 + 4800 + 19200], static_cast<float>(unit));

    // duckDb 0 leaves the track as it is.
    const auto unducked = planWithSpeech(300000, 100000, 48000, 0, {{"app.wav", 0, 0, 300000}});
    AppSoundTrack plain(unducked, *unducked.appSound, reader);
    EXPECT_EQ(plain.read(120000, 1)[0], static_cast<float>(unit));
}

} // namespace
