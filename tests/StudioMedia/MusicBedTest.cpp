#include "StudioMedia/Audio/AudioMix.h"
#include "StudioMedia/Audio/LoudnessMeter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace StudioMedia;
using AudioMix::Loop;
using AudioMix::MusicLayout;
using AudioMix::Outro;
using JSMath::Contraction;

namespace {

MusicSettings settings() { return MusicSettings{"music/bed.wav", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false, {}}; }

AudioPlan plan(std::int64_t total, std::vector<NarrationBeat> beats = {}) {
    return AudioPlan{total, 48000, std::move(beats), {}, {}, {}, {}, {}};
}

NarrationBeat speech(std::int64_t start, std::int64_t samples) {
    return NarrationBeat{"s" + std::to_string(start), start, samples, {}, {}, false, {}};
}

PCMAudio constantMusic(std::int64_t frames, float value) {
    return PCMAudio{{std::vector<float>(static_cast<std::size_t>(frames), value)}, 48000, frames};
}

TEST(MusicLayout, PlacesBodyOutroAndLoops) {
    auto plain = settings();
    EXPECT_EQ(AudioMix::musicLayout(plain, 60 * 48000, 30 * 48000, std::nullopt), (MusicLayout{0, {}, {}}));

    auto looped = settings();
    looped.loop = true;
    EXPECT_EQ(AudioMix::musicLayout(looped, 60 * 48000, 40 * 48000, 30 * 48000),
              (MusicLayout{0, {}, Loop{0, 1'392'000, 48'000}}));
    // Only 5 s short: played once.
    EXPECT_EQ(AudioMix::musicLayout(looped, 60 * 48000, 55 * 48000, 55 * 48000), (MusicLayout{0, {}, {}}));

    auto outro = settings();
    outro.outroStartSeconds = 100;
    outro.startSeconds = 1;
    outro.bpm = 120;
    outro.beatsPerBar = 4;
    EXPECT_EQ(AudioMix::musicLayout(outro, 60 * 48000, 120 * 48000, std::nullopt),
              (MusicLayout{96'000, Outro{1'920'000, 4'800'000, 48'000}, {}}));

    auto early = settings();
    early.outroStartSeconds = 20;
    early.bpm = 120;
    EXPECT_EQ(AudioMix::musicLayout(early, 60 * 48000, 30 * 48000, std::nullopt),
              (MusicLayout{0, Outro{2'400'000, 960'000, 48'000}, {}}));

    auto longEnding = settings();
    longEnding.outroStartSeconds = 10;
    EXPECT_EQ(AudioMix::musicLayout(longEnding, 5 * 48000, 30 * 48000, std::nullopt),
              (MusicLayout{0, Outro{0, 480'000 + 15 * 48000, 0}, {}}));

    // Values from outside that fit no position give silence, never a crash.
    auto wild = settings();
    wild.startSeconds = 1e300;
    wild.crossfadeSeconds = -5;
    wild.loop = true;
    const auto layout = AudioMix::musicLayout(wild, 48000, 480000, std::nullopt);
    EXPECT_LE(layout.body, 9e15);
}

TEST(MusicBed, LevelsAgainstTheVoiceAndDucksUnderSpeech) {
    auto below = settings();
    below.belowVoiceDb = 20;
    EXPECT_EQ(AudioMix::bedGainDb(below, -16, -14), -12);
    EXPECT_EQ(AudioMix::bedGainDb(below, -std::numeric_limits<double>::infinity(), -14), -16);
    below.gainDb = -20;
    EXPECT_EQ(AudioMix::bedGainDb(below, std::nullopt, -14), -20);
    below.duckDb = -6;
    EXPECT_EQ(AudioMix::bedGainDb(below, -16, -14), -16);
    EXPECT_EQ(AudioMix::bedGainDb(below, 100, -100), 24);

    // Spans a gap of 1,000 apart merge; 50,000 apart they stay two.
    const auto spans = AudioMix::speechSpans({speech(200000, 48000), speech(100000, 48000), speech(149000, 1000),
                                              speech(300000, 0)},
                                             0.9);
    EXPECT_EQ(spans, (std::vector<SampleSpan>{{100000, 150000}, {200000, 248000}}));

    MusicBed bed(plan(480000, {speech(100000, 48000), speech(149000, 1000), speech(200000, 48000)}), settings(),
                 constantMusic(480000, 0.5f), std::nullopt, Contraction::v8Arm64);
    EXPECT_EQ(bed.gainDb(), -16);
    bed.read(90000, 100000);
    EXPECT_EQ(bed.weight(100000 - 7200), 1);
    EXPECT_NEAR(bed.weight(100000 - 7200 - 6000), 0.5, 1e-12);
    EXPECT_EQ(bed.weight(0), 0);
    EXPECT_GT(bed.weight(175000), 0.0);
    EXPECT_LT(bed.weight(175000), 1.0);
}

TEST(MusicBed, PlaysTheLayoutWithFadesAndDucking) {
    // A short file under a longer program without loop goes silent where it ends.
    MusicBed bed(plan(480000, {speech(240000, 48000)}), settings(), constantMusic(300000, 0.5f), std::nullopt,
                 Contraction::v8Arm64);
    const auto [left, right] = bed.read(0, 480000);
    EXPECT_EQ(left, right);
    const double gain = JSMath::pow(10, -16.0 / 20, Contraction::v8Arm64);
    EXPECT_EQ(left[0], 0.0f);                            // fade-in starts at zero
    EXPECT_LT(left[14400], left[28800]);                 // still fading in
    EXPECT_EQ(left[100000], static_cast<float>(0.5 * gain)); // full level, no speech near
    const double ducked = gain * JSMath::pow(10, -10.0 / 20, Contraction::v8Arm64);
    EXPECT_EQ(left[350000], 0.0f);                       // past the end of the file
    MusicBed longer(plan(480000, {speech(240000, 48000)}), settings(), constantMusic(480000, 0.5f), std::nullopt,
                    Contraction::v8Arm64);
    const auto full = longer.read(0, 480000).first;
    EXPECT_EQ(full[250000], static_cast<float>(0.5 * ducked));
    EXPECT_LT(full[479999], full[400000]); // fading out at the end

    // Reading in pieces, in any order, gives the same samples.
    MusicBed pieces(plan(480000, {speech(240000, 48000)}), settings(), constantMusic(480000, 0.5f), std::nullopt,
                    Contraction::v8Arm64);
    std::vector<float> joined(480000);
    for (std::int64_t start = 456000; start >= 0; start -= 24000) {
        const auto part = pieces.read(start, 24000).first;
        std::copy(part.begin(), part.end(), joined.begin() + start);
    }
    EXPECT_EQ(joined, full);
}

TEST(MusicBed, LoopsCrossfadeIntoTheNextPass) {
    auto looped = settings();
    looped.loop = true;
    looped.fadeInSeconds = 0;
    looped.fadeOutSeconds = 0;
    looped.gainDb = 0;
    // 30 s of music with a trailing second of silence, under 60 s of program.
    PCMAudio music{{std::vector<float>(31 * 48000, 0.0f)}, 48000, 31 * 48000};
    for (std::size_t i = 0; i < 30 * 48000; ++i)
        music.channels[0][i] = static_cast<float>(i % 1000) / 1000.0f + 0.001f;
    MusicBed bed(plan(60 * 48000), looped, music, std::nullopt, Contraction::v8Arm64);
    ASSERT_EQ(bed.layout().loop, (Loop{0, 1'392'000, 48'000}));
    const auto left = bed.read(1'392'000, 48000).first;
    // At the start of the second pass the first pass's end still sounds in full.
    EXPECT_EQ(left[0], music.channels[0][1'392'000]);
    const double phi = (24000.0 / 48000) * M_PI * 0.5;
    EXPECT_EQ(left[24000], static_cast<float>(JSMath::sin(phi, Contraction::v8Arm64) * music.channels[0][24000] +
                                              JSMath::cos(phi, Contraction::v8Arm64) * music.channels[0][1'416'000]));
}

} // namespace
