#include "StudioMedia/Audio/WAV.h"
#include "tests/StudioMedia/AudioTestSupport.h"

#include <bit>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

using namespace StudioMedia;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(s, static_cast<std::uint16_t>(v >> 16));
}

std::string fmtChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    std::string s = "fmt ";
    put32(s, 16);
    put16(s, tag);
    put16(s, channels);
    put32(s, rate);
    put32(s, rate * channels * bits / 8);
    put16(s, static_cast<std::uint16_t>(channels * bits / 8));
    put16(s, bits);
    return s;
}

std::string chunk(const std::string& id, const std::string& body, std::int64_t declared = -1) {
    std::string s = id;
    put32(s, static_cast<std::uint32_t>(declared < 0 ? body.size() : declared));
    return s + body;
}

std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    put32(s, static_cast<std::uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

std::string samples(std::initializer_list<std::int16_t> values) {
    std::string s;
    for (auto v : values)
        put16(s, static_cast<std::uint16_t>(v));
    return s;
}

TEST(WAV, ReadsMusicFilesAndRefusesOthersWordForWord) {
    const std::string stereo = samples({100, -100, 32767, -32768});
    // A LIST chunk between fmt and data, as FFmpeg and many editors write.
    const auto withList = riff(fmtChunk(1, 2, 48000, 16) + chunk("LIST", "INFOabc") + std::string(1, '\0') +
                               chunk("data", stereo));
    const auto pcm = WAV::readPCM(withList);
    EXPECT_EQ(pcm.frames, 2);
    EXPECT_EQ(pcm.sampleRate, 48000);
    ASSERT_EQ(pcm.channels.size(), 2u);
    EXPECT_EQ(pcm.channels[0], (std::vector<float>{static_cast<float>(100 / 32767.0), 1.0f}));
    EXPECT_EQ(pcm.channels[1], (std::vector<float>{static_cast<float>(-100 / 32768.0), -1.0f}));

    // A data chunk that declares more than is present gives the whole frames present.
    const auto cut = riff(fmtChunk(1, 2, 48000, 16) + chunk("data", stereo + "\x01", 4000));
    EXPECT_EQ(WAV::readPCM(cut).frames, 2);
    // An empty canonical file has no frames.
    EXPECT_EQ(WAV::readPCM(WAV::header(0, 48000)).frames, 0);

    struct Refusal {
        std::string name, bytes, message;
    };
    const std::string format = "Music must be 16-bit PCM WAV, mono or stereo.";
    const std::vector<Refusal> refusals = {
        {"43 bytes", WAV::header(0, 48000).substr(0, 43), "Music must be a PCM WAV file."},
        {"no RIFF", "RIFX" + WAV::header(0, 48000).substr(4), "Music must be a PCM WAV file."},
        {"44.1 kHz", riff(fmtChunk(1, 2, 44100, 16) + chunk("data", stereo)),
         "Music must use 48000 Hz (found 44100 Hz). Convert it on import."},
        {"24-bit", riff(fmtChunk(1, 2, 48000, 24) + chunk("data", stereo)), format},
        {"three channels", riff(fmtChunk(1, 3, 48000, 16) + chunk("data", stereo)), format},
        {"float", riff(fmtChunk(3, 1, 48000, 16) + chunk("data", stereo)), format},
        {"chunks past the end", riff(fmtChunk(1, 1, 48000, 16) + chunk("LIST", "ab", 5000) + "data"), format},
        {"data before fmt", riff(chunk("data", stereo) + fmtChunk(1, 1, 48000, 16)), format},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_THAT([&] { WAV::readPCM(r.bytes); }, ThrowsMessage<WAVError>(StrEq(r.message)));
    }
}

TEST(WAV, ReadsMonoFilesAtTheirOwnRate) {
    const auto mono = WAV::readMono(riff(fmtChunk(1, 1, 22050, 16) + chunk("data", samples({-32768, 0, 32767}))));
    EXPECT_EQ(mono.sampleRate, 22050);
    EXPECT_EQ(mono.samples, (std::vector<float>{-1.0f, 0.0f, 1.0f}));

    struct Refusal {
        std::string name, bytes, message;
    };
    const std::vector<Refusal> refusals = {
        {"short", std::string(43, 'x'), "Expected canonical PCM WAV audio."},
        {"last chunk cut short", riff(fmtChunk(1, 1, 48000, 16) + chunk("data", samples({1, 2}), 400)),
         "Truncated WAV audio."},
        {"stereo", riff(fmtChunk(1, 2, 48000, 16) + chunk("data", samples({1, 2}))), "Expected mono 16-bit PCM WAV."},
        {"odd data", riff(fmtChunk(1, 1, 48000, 16) + chunk("data", "abc") + std::string(1, '\0')),
         "Expected mono 16-bit PCM WAV."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_THAT([&] { WAV::readMono(r.bytes); }, ThrowsMessage<WAVError>(StrEq(r.message)));
    }
}

TEST(WAV, ConvertsSamplesByJavaScriptRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<float, std::int16_t>> cases = {
        {1.5f, 32767}, {-1.5f, -32768}, {nan, 0}, {0.5f, 16384}, {-0.5f, -16384}, {-0.0f, 0}, {1.0f, 32767},
        {-1.0f, -32768}};
    for (const auto& [x, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(JSNumber::int16Sample(x), expected);
    }
    EXPECT_EQ(JSNumber::toFloat(-32768), -1.0f);
    EXPECT_EQ(JSNumber::toFloat(32767), 1.0f);
    EXPECT_EQ(JSNumber::round(2.5), 3);
    EXPECT_EQ(JSNumber::round(-2.5), -2);
    EXPECT_TRUE(std::signbit(JSNumber::round(-0.2)));
    EXPECT_TRUE(std::isnan(JSNumber::round(std::nan(""))));
    EXPECT_TRUE(std::isnan(JSNumber::clampUnit(std::nan(""))));
    EXPECT_EQ(WAV::pcm16({0.5f, -1.0f}), samples({16384, -32768}));
}

TEST(WAV, WritesCanonicalFilesWithinTheFormatSizes) {
    std::string expected = "RIFF";
    put32(expected, 42);
    expected += "WAVE" + fmtChunk(1, 1, 48000, 16) + chunk("data", "", 6);
    EXPECT_EQ(WAV::header(3, 48000), expected);
    EXPECT_NO_THROW(WAV::header(2'147'483'629, 48000));
    EXPECT_THAT([] { WAV::header(2'147'483'630, 48000); },
                ThrowsMessage<WAVError>(StrEq("WAV exceeds the supported 4 GB format limit.")));
    EXPECT_EQ(WAV::bytes({1.0f}, 22050), WAV::header(1, 22050) + samples({32767}));

    // Stereo: right padded with zeros to the length of left, its excess dropped.
    const auto stereo = WAV::stereo({1.0f, -1.0f}, {0.5f});
    EXPECT_EQ(stereo, riff(fmtChunk(1, 2, 48000, 16) + chunk("data", samples({32767, 16384, -32768, 0}))));
    EXPECT_EQ(stereo.substr(0, 44), WAV::stereoHeader(2));
    EXPECT_EQ(WAV::stereo({0.0f}, {0.0f, 1.0f}).size(), 48u);
    EXPECT_NO_THROW(WAV::stereoHeader(1'073'741'814));
    EXPECT_THAT([] { WAV::stereoHeader(1'073'741'815); },
                ThrowsMessage<WAVError>(StrEq("WAV exceeds the supported 4 GB format limit.")));
}

TEST(WAV, ReadsWhatFFmpegWrites) {
    WendlorinTests::TemporaryFolder folder;
    const auto path = folder / "tone.wav";
    WendlorinTests::makeWAV(path, "sine=frequency=440:sample_rate=48000", 0.5, 2);
    const auto bytes = WendlorinTests::readAll(path);
    const auto pcm = WAV::readPCM(bytes);
    EXPECT_EQ(pcm.frames, 24000);
    EXPECT_EQ(pcm.channels[0], pcm.channels[1]);
    // Written back, the samples give the same bytes.
    EXPECT_EQ(WAV::stereo(pcm.channels[0], pcm.channels[1]).substr(44), bytes.substr(44));
}

} // namespace
