#include "StudioMedia/Audio/NarrationMix.h"
#include "StudioMedia/Audio/ProgramAudio.h"
#include "tests/StudioMedia/AudioTestSupport.h"
#include "tests/StudioMedia/FakeReaders.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace StudioMedia;
using JSMath::Contraction;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

TEST(ProgramAudioRenderer, CutsRangesThatFollowTheFrames) {
    const auto sizes = [](std::int64_t frames, FrameRate rate, std::int64_t samples) {
        std::vector<std::int64_t> out;
        std::int64_t next = 0;
        for (const auto& [start, count] : ProgramAudioRenderer::chunkSchedule(frames, rate, samples)) {
            EXPECT_EQ(start, next);
            next = start + count;
            out.push_back(count);
        }
        EXPECT_EQ(next, std::max<std::int64_t>(samples, 0));
        return out;
    };
    using V = std::vector<std::int64_t>;
    EXPECT_EQ(sizes(90, {30, 1}, 144000), V(6, 24000));
    EXPECT_EQ(sizes(10, {30, 1}, 100000), (V{48000, 48000, 4000}));
    EXPECT_EQ(sizes(0, {30, 1}, 100000), (V{48000, 48000, 4000}));
    EXPECT_EQ(sizes(90, {30, 1}, 0), V{});
    EXPECT_EQ(sizes(300, {30000, 1001}, 480480), V(20, 24024));
    // Frame ends beyond the samples are cut to them; the repeats add nothing.
    EXPECT_EQ(sizes(90, {30, 1}, 50000), (V{24000, 24000, 2000}));
    // After the last frame end the rest goes in whole seconds.
    EXPECT_EQ(sizes(15, {30, 1}, 130000), (V{24000, 48000, 48000, 10000}));
    // Rates that are not positive have no frames to follow.
    EXPECT_EQ(sizes(90, {0, 1}, 100000), (V{48000, 48000, 4000}));
    EXPECT_EQ(sizes(90, {30, -1}, 100000), (V{48000, 48000, 4000}));
    // An enormous frame count does not make an enormous list.
    EXPECT_EQ(ProgramAudioRenderer::chunkEnds(9'000'000'000'000'000, {30, 1}, 48000), (V{24000, 48000, 48000}));
}

AudioPlan plan(std::int64_t total) { return AudioPlan{total, 48000, {}, {}, {}, {}, {}, {}}; }

TEST(ProgramAudioRenderer, DecidesWhetherAProgramIsNeeded) {
    WendlorinTests::MemoryVoices voices;
    voices.voices["v"] = WendlorinTests::sineVoice(24000, 8000);
    auto p = plan(96000);
    p.beats.push_back(NarrationBeat{"v", 1000, 24000, "v.wav", {}, false, {}});

    ProgramAudioRenderer narrationOnly(p, voices, std::nullopt, nullptr, Contraction::v8Arm64);
    narrationOnly.prepare();
    EXPECT_EQ(narrationOnly.channels(), 1);
    EXPECT_FALSE(narrationOnly.limiting());
    EXPECT_FALSE(narrationOnly.outputLufs());
    EXPECT_FALSE(narrationOnly.measuredLufs());
    EXPECT_FALSE(narrationOnly.targetLufs());
    // Without a program, ranges may come in any order.
    EXPECT_FALSE(narrationOnly.read(48000, 1000).program);
    EXPECT_EQ(narrationOnly.read(1000, 10).narration,
              NarrationMix::mixRange(p, voices, 1000, 10, {}, false));

    // Music settings without a music file: no bed and no normalisation.
    auto withMusic = p;
    withMusic.music = MusicSettings{"m.wav", {}, {}, {}, {}, {}, {}, {}, {}, {}, -16, false, {}};
    withMusic.targetLufs = -16;
    ProgramAudioRenderer noFile(withMusic, voices, std::nullopt, nullptr, Contraction::v8Arm64);
    noFile.prepare();
    EXPECT_EQ(noFile.channels(), 1);

    // Silence with a target: measured minus infinity, gain 0, a program all the same.
    auto silent = plan(96000);
    silent.targetLufs = -16;
    ProgramAudioRenderer quiet(silent, voices, std::nullopt, nullptr, Contraction::v8Arm64);
    quiet.prepare();
    EXPECT_EQ(quiet.channels(), 2);
    EXPECT_EQ(quiet.measuredLufs(), -INFINITY);
    EXPECT_EQ(quiet.gainDb(), 0);
    EXPECT_EQ(quiet.correctionDb(), 0);
    quiet.read(0, 48000);
    EXPECT_THAT([&] { quiet.read(48001, 10); },
                ThrowsMessage<ProgramMix::OrderError>(StrEq("Program audio must be rendered in order.")));

    // App sound needs a reader.
    struct OnlyVoices : VoiceSampleReader {
        std::optional<std::int64_t> size(const NarrationBeat&) override { return std::nullopt; }
        std::vector<std::int16_t> samples(const NarrationBeat&, std::int64_t, std::int64_t) override { return {}; }
    } onlyVoices;
    auto withApp = plan(96000);
    withApp.appSound = AppSoundSettings{0, -12, {{"a.wav", 0, 0, 10}}};
    ProgramAudioRenderer noReader(withApp, onlyVoices, std::nullopt, nullptr, Contraction::v8Arm64);
    EXPECT_THAT([&] { noReader.prepare(); },
                ThrowsMessage<WAVError>(StrEq("This render cannot read the app sound the tutorial plays.")));

    EXPECT_EQ(ProgramAudioRenderer::narrationWAV(plan(0), voices), WAV::header(0, 48000));
    const auto wav = ProgramAudioRenderer::narrationWAV(p, voices);
    EXPECT_EQ(wav.size(), 44u + 2 * 96000);
    EXPECT_EQ(wav.substr(44), WAV::pcm16(NarrationMix::mixRange(p, voices, 0, 96000, {}, false)));
}

TEST(ProgramAudioRenderer, NormalisesAShortProgramToItsTarget) {
    WendlorinTests::MemoryVoices voices;
    auto p = plan(10 * 48000);
    for (int i = 0; i < 4; ++i) {
        const std::string id = "v" + std::to_string(i);
        voices.voices[id] = WendlorinTests::sineVoice(96000, 2000 + 1500 * i, 200 + 50 * i);
        p.beats.push_back(NarrationBeat{id, 20000 + 110000 * i, 96000, id + ".wav", {}, false, {}});
    }
    p.targetLufs = -16;
    ProgramAudioRenderer renderer(p, voices, std::nullopt, nullptr, Contraction::v8Arm64);
    std::vector<float> left, right;
    renderer.render([&](const AudioChunk& chunk) {
        ASSERT_TRUE(chunk.program);
        left.insert(left.end(), chunk.program->first.begin(), chunk.program->first.end());
        right.insert(right.end(), chunk.program->second.begin(), chunk.program->second.end());
    });
    EXPECT_EQ(renderer.targetLufs(), -16);
    EXPECT_FALSE(renderer.beatGains().empty());
    ASSERT_TRUE(renderer.outputLufs());
    EXPECT_NEAR(*renderer.outputLufs(), -16, 0.05);
    EXPECT_NEAR(WendlorinTests::ebur128Loudness(left, right), -16, 0.1);
    EXPECT_EQ(renderer.correctionDb(), renderer.gainDb() - (-16 - *renderer.measuredLufs()));
}

} // namespace
