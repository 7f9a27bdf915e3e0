#include "StudioMedia/Audio/AudioPlan.h"
#include "StudioMedia/Audio/WAV.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace StudioMedia;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

AudioPlan read(const std::string& text) { return AudioPlan::fromJSON(DodedaZid::JSONParser::parse(text)); }

TEST(AudioPlan, ReadsACompiledScheduleLeniently) {
    const auto minimal = read(R"({"totalSamples": 96000, "sampleRate": 48000})");
    EXPECT_EQ(minimal, (AudioPlan{96000, 48000, {}, {}, {}, {}, {}, {}}));
    EXPECT_EQ(read(R"({"totalSamples": 96000.0, "sampleRate": 48000})").totalSamples, 96000);
    EXPECT_EQ(read(R"({"totalSamples": 1, "output": {"sampleRate": 44100}, "sampleRate": 48000})").sampleRate, 44100);
    EXPECT_EQ(read(R"({"totalSamples": 1, "output": {}, "sampleRate": 48000})").sampleRate, 48000);
    EXPECT_EQ(read(R"({"totalSamples": 1, "sampleRate": 48000, "totalFrames": "90"})").totalFrames, std::nullopt);

    const auto full = read(R"({
      "totalSamples": 480000, "sampleRate": 48000, "totalFrames": 300,
      "rate": {"numerator": 30000, "denominator": 1001},
      "beats": [{"segmentId": "intro", "audioStartSample": 0, "audioSamples": -5, "path": "voices/a.wav",
                 "sha": "ab", "estimated": true, "voiceKey": "v"}, {"audioStartSample": 10, "audioSamples": 2}],
      "music": {"path": "music/bed.wav", "gainDb": -18, "loop": "yes", "belowVoiceDb": 20, "bpm": null},
      "audio": {"targetLufs": -16},
      "appSound": {"segments": [{"path": "app.wav", "outputStartSample": 1000.9, "sourceStartSample": 0,
                                 "samples": 10}, {"path": "b.wav", "outputStartSample": 1}, 7]}
    })");
    EXPECT_EQ(full.rate, (FrameRate{30000, 1001}));
    EXPECT_EQ(full.totalFrames, 300);
    ASSERT_EQ(full.beats.size(), 2u);
    EXPECT_EQ(full.beats[0], (NarrationBeat{"intro", 0, -5, "voices/a.wav", "ab", true, "v"}));
    EXPECT_EQ(full.beats[1], (NarrationBeat{"", 10, 2, {}, {}, false, {}}));
    ASSERT_TRUE(full.music);
    EXPECT_EQ(full.music->path, "music/bed.wav");
    EXPECT_EQ(full.music->gainDb, -18);
    EXPECT_FALSE(full.music->loop);
    EXPECT_EQ(full.music->bpm, std::nullopt);
    EXPECT_EQ(full.music->belowVoiceDb, 20);
    EXPECT_EQ(full.targetLufs, -16);
    ASSERT_TRUE(full.appSound);
    EXPECT_EQ(full.appSound->gainDb, 0);
    EXPECT_EQ(full.appSound->duckDb, -12);
    EXPECT_EQ(full.appSound->segments, (std::vector<AppSoundSegment>{{"app.wav", 1000, 0, 10}}));
}

TEST(AudioPlan, LeavesOutWhatDoesNotFit) {
    struct Case {
        std::string name, json;
        bool hasRate, hasMusic, hasAppSound;
    };
    const std::vector<Case> cases = {
        {"rate without denominator", R"({"rate": {"numerator": 30}})", false, false, false},
        {"zero denominator", R"({"rate": {"numerator": 30, "denominator": 0}})", false, false, false},
        {"negative numerator", R"({"rate": {"numerator": -30, "denominator": 1}})", false, false, false},
        {"oversized numerator", R"({"rate": {"numerator": 1e300, "denominator": 1}})", false, false, false},
        {"29.97 truncated", R"({"rate": {"numerator": 29.97, "denominator": 1}})", true, false, false},
        {"music without path", R"({"music": {"gainDb": -3, "loop": true}})", false, false, false},
        {"app sound without segments", R"({"appSound": {"gainDb": 3}})", false, false, false},
        {"app sound with no valid segment", R"({"appSound": {"segments": [{"path": "a.wav", "outputStartSample": 0,
           "sourceStartSample": 0}]}})", false, false, false},
        {"app sound segment beyond 64 bits", R"({"appSound": {"segments": [{"path": "a.wav",
           "outputStartSample": 1e300, "sourceStartSample": 0, "samples": 5}]}})", false, false, false},
        {"app sound empty", R"({"appSound": {"segments": []}})", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = c.json;
        text.insert(1, R"("totalSamples": 1, "sampleRate": 48000, )");
        const auto plan = read(text);
        EXPECT_EQ(plan.rate.has_value(), c.hasRate);
        EXPECT_EQ(plan.music.has_value(), c.hasMusic);
        EXPECT_EQ(plan.appSound.has_value(), c.hasAppSound);
    }
    EXPECT_EQ(read(R"({"totalSamples": 1, "sampleRate": 48000, "rate": {"numerator": 29.97, "denominator": 1}})").rate,
              (FrameRate{29, 1}));
}

TEST(AudioPlan, RefusesMissingOrBrokenCountsByLabel) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"sampleRate": 48000})", "totalSamples"},
        {R"({"totalSamples": 96000.5, "sampleRate": 48000})", "totalSamples"},
        {R"({"totalSamples": 1e16, "sampleRate": 48000})", "totalSamples"},
        {R"({"totalSamples": "96000", "sampleRate": 48000})", "totalSamples"},
        {R"({"totalSamples": 1})", "output.sampleRate"},
        {R"({"totalSamples": 1, "output": {"sampleRate": null}})", "output.sampleRate"},
        {R"({"totalSamples": 1, "sampleRate": 48000, "beats": [{"audioSamples": 1}]})", "audioStartSample"},
        {R"({"totalSamples": 1, "sampleRate": 48000, "beats": [{"audioStartSample": 0, "audioSamples": 0.5}]})",
         "audioSamples"},
    };
    for (const auto& [json, label] : cases) {
        SCOPED_TRACE(json);
        EXPECT_THAT([&] { read(json); }, ThrowsMessage<WAVError>(StrEq("Invalid compiled plan: " + label + ".")));
    }
}

} // namespace
