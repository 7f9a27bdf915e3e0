#include "StudioMedia/Audio/MusicBeats.h"
#include "tests/StudioMedia/AudioTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace StudioMedia;

namespace {

std::string clicks(double interval) {
    return "aevalsrc=0.8*sin(2*PI*1000*t)*lt(mod(t\\," + std::to_string(interval) + ")\\,0.01):s=48000";
}

TEST(MusicBeats, FindsTheGridOfFFmpegClickTracks) {
    WendlorinTests::TemporaryFolder folder;
    WendlorinTests::makeWAV(folder / "120.wav", clicks(0.5), 10);
    const auto grid = MusicBeats::analyze(folder / "120.wav");
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->bpm, 120, 0.5);
    EXPECT_GT(grid->confidence, 0.6);
    EXPECT_LE(grid->confidence, 1);
    // The clicks start at 0: the first beat is near 0 or near a whole period.
    const double period = 60 / grid->bpm;
    EXPECT_LT(std::min(grid->firstBeatSeconds, period - grid->firstBeatSeconds), 0.02);
    EXPECT_GE(grid->firstBeatSeconds, 0);
    EXPECT_LT(grid->firstBeatSeconds, period);

    // 240 clicks a minute read as 120: the search starts at 0.3 s and prefers 120.
    WendlorinTests::makeWAV(folder / "240.wav", clicks(0.25), 10);
    const auto fast = MusicBeats::analyze(folder / "240.wav");
    ASSERT_TRUE(fast);
    EXPECT_NEAR(fast->bpm, 120, 1);

    // A click track shifted by 0.2 s has its first beat there.
    WendlorinTests::makeWAV(folder / "late.wav",
                            "aevalsrc=0.8*sin(2*PI*1000*t)*lt(mod(t+0.3\\,0.5)\\,0.01):s=48000", 10);
    const auto late = MusicBeats::analyze(folder / "late.wav");
    ASSERT_TRUE(late);
    EXPECT_NEAR(late->firstBeatSeconds, 0.2, 0.02);
}

TEST(MusicBeats, FindsNoGridWithoutAPulse) {
    WendlorinTests::TemporaryFolder folder;
    WendlorinTests::makeWAV(folder / "noise.wav", "anoisesrc=color=white:amplitude=0.5:seed=3:sample_rate=48000", 10);
    EXPECT_FALSE(MusicBeats::analyze(folder / "noise.wav"));
    WendlorinTests::makeWAV(folder / "short.wav", clicks(0.5), 5);
    EXPECT_FALSE(MusicBeats::analyze(folder / "short.wav"));
    EXPECT_FALSE(MusicBeats::analyze(PCMAudio{{std::vector<float>(48000 * 8, 0.0f)}, 48000, 48000 * 8}));
    EXPECT_FALSE(MusicBeats::analyze(PCMAudio{{std::vector<float>(3000 * 8, 0.5f)}, 3000, 3000 * 8}));
    EXPECT_FALSE(MusicBeats::analyze(PCMAudio{{}, 48000, 0}));
    EXPECT_FALSE(MusicBeats::analyze(std::vector<float>(480000, 0.1f), 0, 48000));
    EXPECT_FALSE(MusicBeats::analyze(std::vector<float>(480000, 0.1f), 1, NAN));
}

TEST(MusicBeats, TwoEqualChannelsGiveTheMonoGrid) {
    WendlorinTests::TemporaryFolder folder;
    WendlorinTests::makeWAV(folder / "mono.wav", clicks(0.5), 8, 1);
    const auto mono = WAV::readPCM(WendlorinTests::readAll(folder / "mono.wav"));
    const PCMAudio stereo{{mono.channels[0], mono.channels[0]}, 48000, mono.frames};
    const auto a = MusicBeats::analyze(mono), b = MusicBeats::analyze(stereo);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    std::vector<float> interleaved;
    for (float v : mono.channels[0])
        interleaved.insert(interleaved.end(), {v, v});
    EXPECT_EQ(MusicBeats::analyze(interleaved, 2, 48000), a);
}

} // namespace
