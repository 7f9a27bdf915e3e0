// A whole program from FFmpeg-made files: three minutes of narration, a music bed levelled
// under the voice and looped, and app sound, normalised to -16 LUFS and read over the
// frame schedule of 30000/1001 frames per second.
#include "StudioMedia/Audio/NarrationMix.h"
#include "StudioMedia/Audio/ProgramAudio.h"
#include "tests/StudioMedia/AudioTestSupport.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace StudioMedia;
using JSMath::Contraction;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t totalSamples = 180 * 48000;

// Speech-like voices: a gliding tone in syllables, each voice its own pitch and level.
std::string voiceSource(int i) {
    const double pitch = 140 + 23 * (i % 5), level = 0.18 + 0.05 * (i % 3);
    return "aevalsrc=" + std::to_string(level) + "*sin(2*PI*(" + std::to_string(pitch) + "+30*sin(2*PI*2*t))*t)*(0.55+0.45*sin(2*PI*" +
           std::to_string(3 + i % 4) + "*t)):s=48000";
}

std::string planJSON() {
    std::string beats;
    for (int i = 0; i < 16; ++i) {
        const std::int64_t start = 48000 + i * 11 * 48000;
        beats += std::string(i ? "," : "") + R"({"segmentId": "line)" + std::to_string(i) + R"(", "audioStartSample": )" +
                 std::to_string(start) + R"(, "audioSamples": )" + std::to_string(6 * 48000) +
                 R"(, "path": "voices/line)" + std::to_string(i) + R"(.wav"})";
    }
    return R"({"totalSamples": )" + std::to_string(totalSamples) + R"(, "output": {"sampleRate": 48000},
      "totalFrames": 5395, "rate": {"numerator": 30000, "denominator": 1001}, "beats": [)" + beats + R"(],
      "music": {"path": "music/bed.wav", "belowVoiceDb": 20, "targetLufs": -16, "loop": true},
      "appSound": {"gainDb": -6, "duckDb": -12, "segments": [
        {"path": "app/clicks.wav", "outputStartSample": 0, "sourceStartSample": 0, "samples": 480000},
        {"path": "app/clicks.wav", "outputStartSample": 4000000, "sourceStartSample": 96000, "samples": 300000}]}})";
}

struct Rendered {
    std::vector<float> left, right;
    std::vector<std::int64_t> counts;
};

class ProgramRender : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new WendlorinTests::TemporaryFolder;
        const auto& root = folder_->path();
        for (int i = 0; i < 16; ++i)
            WendlorinTests::makeWAV(root / ("voices/line" + std::to_string(i) + ".wav"), voiceSource(i), 6);
        WendlorinTests::makeWAV(root / "music/bed.wav",
                                "aevalsrc=0.25*sin(2*PI*110*t)*(0.6+0.4*sin(2*PI*2*t))+0.1*sin(2*PI*440*t)|"
                                "0.25*sin(2*PI*165*t)*(0.6+0.4*sin(2*PI*2*t))+0.1*sin(2*PI*660*t):s=48000",
                                50, 2);
        WendlorinTests::makeWAV(root / "app/clicks.wav",
                                "aevalsrc=0.6*sin(2*PI*1500*t)*lt(mod(t\\,0.25)\\,0.01):s=48000", 12);
        WendlorinTests::writeAll(root / "plan.json", planJSON());
    }
    static void TearDownTestSuite() { delete folder_; }

    static AudioPlan plan() { return AudioPlan::fromJSON(DodedaZid::JSONParser::parse(planJSON())); }

    static Rendered render(ProgramAudioRenderer& renderer) {
        Rendered out;
        renderer.render([&](const AudioChunk& chunk) {
            EXPECT_EQ(chunk.narration.size(), static_cast<std::size_t>(chunk.count));
            out.counts.push_back(chunk.count);
            out.left.insert(out.left.end(), chunk.program->first.begin(), chunk.program->first.end());
            out.right.insert(out.right.end(), chunk.program->second.begin(), chunk.program->second.end());
        });
        return out;
    }

    static WendlorinTests::TemporaryFolder* folder_;
};
WendlorinTests::TemporaryFolder* ProgramRender::folder_ = nullptr;

TEST_F(ProgramRender, MeetsItsLoudnessTargetUnderTheCeilingAndRepeatsInAFreshProcess) {
    const auto& root = folder_->path();
    const auto p = plan();
    ASSERT_NO_THROW(NarrationMix::validate(p, root));
    ProjectVoiceFiles files(root);
    auto music = ProgramAudioRenderer::loadMusic(p, root);
    ASSERT_TRUE(music);
    ProgramAudioRenderer renderer(p, files, music, nullptr, Contraction::v8Arm64);
    const auto rendered = render(renderer);

    // The ranges follow the frames: 24,024 samples each at 30000/1001.
    ASSERT_EQ(static_cast<std::int64_t>(rendered.left.size()), totalSamples);
    for (std::size_t i = 0; i + 1 < rendered.counts.size(); ++i)
        ASSERT_EQ(rendered.counts[i], 24024) << i;

    const std::string bytes = WAV::stereo(rendered.left, rendered.right);
    WendlorinTests::writeAll(root / "program.wav", bytes);
    const auto decoded = WAV::readPCM(WendlorinTests::readAll(root / "program.wav"));
    EXPECT_NEAR(WendlorinTests::ebur128Loudness(decoded), -16, 0.2);
    EXPECT_NEAR(*renderer.outputLufs(), -16, 0.2);
    const float ceiling = static_cast<float>(std::pow(10, -1.5 / 20));
    float peak = 0;
    for (const auto& channel : decoded.channels)
        for (float v : channel)
            peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, ceiling);
    EXPECT_GT(peak, 0.3f);

    // The bed sits belowVoiceDb under the voice while it speaks, by the measured loudness of
    // the polished narration and of the music, both as libebur128 measures them.
    ProjectVoiceFiles probe(root);
    const auto gains = renderer.beatGains();
    const auto voice = [&](std::int64_t start, std::int64_t count) {
        return NarrationMix::mixRange(p, probe, start, count, gains, true);
    };
    const double voiceLufs = AudioMix::voiceLoudness(totalSamples, voice, Contraction::v8Arm64);
    const double musicLufs = AudioMix::musicLoudness(*music, Contraction::v8Arm64);
    EXPECT_NEAR(musicLufs, WendlorinTests::ebur128Loudness(*music), 0.05);
    const auto narration = voice(0, totalSamples);
    EXPECT_NEAR(voiceLufs, WendlorinTests::ebur128Loudness(narration, narration), 0.05);
    const MusicBed bed(p, *p.music, *music, voiceLufs, Contraction::v8Arm64);
    EXPECT_EQ(bed.gainDb(), voiceLufs - 20 - musicLufs + 10);
    EXPECT_EQ(renderer.layout(), bed.layout());
    ASSERT_TRUE(renderer.layout()->loop);

    // Rendered again in a process of its own: the same bytes.
    const auto result = WendlorinTests::ChildProcess::run(
        {WENDLORIN_RENDER_PROGRAM, (root / "plan.json").string(), root.string(), (root / "again.wav").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(WendlorinTests::readAll(root / "again.wav") == bytes);
}

} // namespace
