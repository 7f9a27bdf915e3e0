#include "StudioMedia/Audio/LoudnessMeter.h"
#include "tests/StudioMedia/AudioTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace StudioMedia;
using JSMath::Contraction;

namespace {

double measure(const PCMAudio& pcm, Contraction contraction = Contraction::v8Arm64) {
    LoudnessMeter meter(2, contraction);
    meter.push(pcm.channels.at(0), pcm.channels.size() > 1 ? pcm.channels[1] : pcm.channels[0]);
    return meter.integrated();
}

PCMAudio signal(const WendlorinTests::TemporaryFolder& folder, const std::string& name, const std::string& source,
                double seconds) {
    const auto path = folder / (name + ".wav");
    WendlorinTests::makeWAV(path, source, seconds, 2);
    return WAV::readPCM(WendlorinTests::readAll(path));
}

// FFmpeg makes the signals; libebur128 measures them independently.
TEST(LoudnessMeter, AgreesWithLibebur128OnFFmpegSignals) {
    WendlorinTests::TemporaryFolder folder;
    struct Case {
        std::string name, source;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"sine both", "aevalsrc=sin(2*PI*997*t)|sin(2*PI*997*t):s=48000", 2},
        {"sine left", "aevalsrc=sin(2*PI*997*t)|0:s=48000", 2},
        {"low sine", "aevalsrc=0.05*sin(2*PI*100*t)|0.03*sin(2*PI*3000*t):s=48000", 3},
        {"pink noise", "anoisesrc=color=pink:amplitude=0.3:seed=7:sample_rate=48000", 3},
        {"quiet then loud",
         "aevalsrc=if(lt(t\\,1.5)\\,0.02\\,0.5)*sin(2*PI*440*t)|if(lt(t\\,1.5)\\,0.02\\,0.5)*sin(2*PI*660*t):s=48000",
         4},
        {"speech-like bursts", "aevalsrc=0.4*sin(2*PI*220*t)*gt(sin(2*PI*1.7*t)\\,0)|0.3*sin(2*PI*330*t):s=48000", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pcm = signal(folder, "signal", c.source, c.seconds);
        const double ours = measure(pcm);
        EXPECT_NEAR(ours, WendlorinTests::ebur128Loudness(pcm), 0.05);
        EXPECT_EQ(ours, measure(pcm, Contraction::v8Arm64));
        EXPECT_NEAR(ours, measure(pcm, Contraction::none), 1e-9);
        if (c.name == "sine both") {
            EXPECT_NEAR(ours, 0, 0.1);
        }
        if (c.name == "sine left") {
            EXPECT_NEAR(ours, -3, 0.1);
        }
    }
}

TEST(LoudnessMeter, BlocksAreFourHopsAndPiecesDoNotMatter) {
    std::vector<float> sine(48000);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 997 * static_cast<double>(i) / 48000));

    LoudnessMeter whole(2, Contraction::v8Arm64), pieces(2, Contraction::v8Arm64);
    whole.push(sine, sine);
    for (std::size_t at = 0; at < sine.size(); at += 10) {
        const std::vector<float> piece(sine.begin() + static_cast<long>(at), sine.begin() + static_cast<long>(at + 10));
        pieces.push(piece, piece);
    }
    EXPECT_EQ(whole.hops(), pieces.hops());
    EXPECT_EQ(whole.hops().size(), 10u);
    EXPECT_EQ(whole.integrated(), pieces.integrated());

    const auto blocks = [&](std::size_t samples) {
        LoudnessMeter meter(2, Contraction::v8Arm64);
        const std::vector<float> part(sine.begin(), sine.begin() + static_cast<long>(samples));
        meter.push(part, part);
        return meter.integrated();
    };
    EXPECT_TRUE(std::isfinite(blocks(4 * 4800)));
    EXPECT_EQ(blocks(4 * 4800 - 1), -INFINITY);
    EXPECT_EQ(LoudnessMeter(2, Contraction::v8Arm64).integrated(), -INFINITY);

    const std::vector<float> silence(48000, 0.0f);
    LoudnessMeter silent(2, Contraction::v8Arm64);
    silent.push(silence, silence);
    EXPECT_EQ(silent.integrated(), -INFINITY);
}

TEST(LoudnessMeter, RelativeGateDropsAQuietPassage) {
    std::vector<float> loud(4 * 48000), mixed;
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 997 * static_cast<double>(i) / 48000));
    mixed = loud;
    const double quiet = std::pow(10, -15.0 / 20);
    for (std::size_t i = 0; i < loud.size(); ++i)
        mixed.push_back(static_cast<float>(loud[i] * quiet));
    LoudnessMeter a(2, Contraction::v8Arm64), b(2, Contraction::v8Arm64);
    a.push(loud, loud);
    b.push(mixed, mixed);
    // Only the blocks that straddle the change count a little; ungated, the quiet half
    // would lower the result by about 2.8 LU.
    EXPECT_NEAR(a.integrated(), b.integrated(), 0.2);
    EXPECT_NEAR(b.integrated(), WendlorinTests::ebur128Loudness(mixed, mixed), 0.05);
}

} // namespace
