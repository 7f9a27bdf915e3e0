#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace VudodUro {
namespace {

std::string audioError(const std::function<void()>& run) {
    try {
        run();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error.kind(), VudodUroError::Kind::audio);
        return error.what();
    }
    return "(no error)";
}

void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void tag(Bytes& b, std::string_view t) { b.insert(b.end(), t.begin(), t.end()); }

// A WAV file built chunk by chunk.
struct WaveBuilder {
    Bytes bytes;
    WaveBuilder() {
        tag(bytes, "RIFF");
        put32(bytes, 0);
        tag(bytes, "WAVE");
    }
    WaveBuilder& format(std::uint16_t code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                        std::uint32_t size = 16) {
        tag(bytes, "fmt ");
        put32(bytes, size);
        put16(bytes, code);
        put16(bytes, channels);
        put32(bytes, rate);
        put32(bytes, rate * channels * bits / 8);
        put16(bytes, static_cast<std::uint16_t>(channels * bits / 8));
        put16(bytes, bits);
        for (std::uint32_t i = 16; i < size; ++i)
            bytes.push_back(0);
        return *this;
    }
    WaveBuilder& chunk(std::string_view id, const Bytes& data, std::optional<std::uint32_t> size = std::nullopt) {
        tag(bytes, id);
        put32(bytes, size.value_or(static_cast<std::uint32_t>(data.size())));
        bytes.insert(bytes.end(), data.begin(), data.end());
        if (data.size() % 2 == 1 && id != "data")
            bytes.push_back(0);
        return *this;
    }
};

TEST(CanonicalWAV, SampleConversions) {
    const std::vector<std::pair<float, std::int16_t>> table = {
        {1.0f, 32767}, {-1.0f, -32768}, {0.5f, 16384}, {-0.5f, -16384}, {2.0f, 32767}, {-3.0f, -32768},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {0.0f, 0}};
    for (const auto& [x, expected] : table)
        EXPECT_EQ(CanonicalAudio::int16(x), expected) << x;
    EXPECT_EQ(CanonicalAudio::sample(-32768), -1.0f);
    EXPECT_EQ(CanonicalAudio::sample(32767), 1.0f);
}

TEST(CanonicalWAV, HeaderAndRoundTrip) {
    const Bytes empty = CanonicalAudio::wavBytes({}, 48000);
    ASSERT_EQ(empty.size(), 44u);
    EXPECT_EQ(readLE32(empty, 4), 36u);
    EXPECT_EQ(readLE32(empty, 28), 96000u);
    EXPECT_EQ(readLE32(empty, 40), 0u);
    const auto [none, rate] = CanonicalAudio::readWav(empty);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(rate, 48000);

    EXPECT_EQ(CanonicalAudio::wavHeader(2'147'483'629, 48000).size(), 44u);
    for (const std::int64_t count : {std::int64_t{2'147'483'630}, std::int64_t{-1}})
        EXPECT_EQ(audioError([&] { CanonicalAudio::wavHeader(count, 48000); }), "WAV exceeds the supported 4 GB format limit.");
    EXPECT_THROW(CanonicalAudio::wavHeader(1, std::int64_t{1} << 31), VudodUroError);

    // Every 16-bit value survives float and back.
    std::vector<float> all;
    for (int v = -32768; v <= 32767; ++v)
        all.push_back(CanonicalAudio::sample(static_cast<std::int16_t>(v)));
    const auto [back, backRate] = CanonicalAudio::readWav(CanonicalAudio::wavBytes(all, 22050));
    EXPECT_EQ(back, all);
    EXPECT_EQ(backRate, 22050);
}

TEST(CanonicalWAV, ReadWavRefusals) {
    const Bytes two{0x00, 0x80, 0xFF, 0x7F};
    // A "LIST" chunk of odd size with its pad byte between format and data is accepted.
    const auto withList = WaveBuilder().format(1, 1, 22050, 16).chunk("LIST", Bytes{1, 2, 3}).chunk("data", two).bytes;
    EXPECT_EQ(CanonicalAudio::readWav(withList).first, (std::vector<float>{-1.0f, 1.0f}));
    const std::string mono = "Expected mono 16-bit PCM WAV.";
    EXPECT_EQ(audioError([&] { CanonicalAudio::readWav(WaveBuilder().format(1, 2, 48000, 16).chunk("data", two).bytes); }), mono);
    EXPECT_EQ(audioError([&] { CanonicalAudio::readWav(WaveBuilder().format(1, 1, 48000, 8).chunk("data", two).bytes); }), mono);
    EXPECT_EQ(audioError([&] { CanonicalAudio::readWav(WaveBuilder().format(3, 1, 48000, 32).chunk("data", Bytes(8)).bytes); }), mono);
    EXPECT_EQ(audioError([&] { CanonicalAudio::readWav(WaveBuilder().format(1, 1, 48000, 16).chunk("data", Bytes(3), 3).bytes); }), mono);
    EXPECT_EQ(audioError([&] { CanonicalAudio::readWav(WaveBuilder().chunk("data", Bytes(40)).bytes); }), mono);
    // A format chunk too short to hold its fields, at the very end, is not read.
    auto shortFormat = WaveBuilder().chunk("data", Bytes(30)).bytes;
    tag(shortFormat, "fmt ");
    put32(shortFormat, 4);
    put32(shortFormat, 0);
    EXPECT_EQ(audioError([&] { CanonicalAudio::readWav(shortFormat); }), mono);
    EXPECT_EQ(audioError([&] { CanonicalAudio::readWav(Bytes(43, 0)); }), "Expected canonical PCM WAV audio.");
    EXPECT_EQ(audioError([&] { CanonicalAudio::readWav(WaveBuilder().format(1, 1, 48000, 16).chunk("data", two, 400).bytes); }),
              "Truncated WAV audio.");
}

TEST(PCMWave, DecodeTable) {
    // Streamed files: a data size of 0 or FFFFFFFF runs to the end.
    for (const std::uint32_t size : {0u, 0xFFFFFFFFu}) {
        const auto decoded = PCMWave::decode(WaveBuilder().format(1, 2, 44100, 16).chunk("data", Bytes{0x00, 0x80, 0xFF, 0x7F, 1}, size).bytes);
        EXPECT_EQ(decoded, (PCMWave::Decoded{{-1.0f, 1.0f}, 44100, 2}));
    }
    // Extensible format with a float sub-format.
    const float values[] = {0.25f, -0.75f};
    Bytes floats(reinterpret_cast<const std::uint8_t*>(values), reinterpret_cast<const std::uint8_t*>(values) + 8);
    auto extensible = WaveBuilder().format(65534, 1, 48000, 32, 40);
    extensible.bytes[12 + 8 + 24] = 3; // the sub-format's first two bytes
    EXPECT_EQ(PCMWave::decode(extensible.chunk("data", floats).bytes).samples, (std::vector<float>{0.25f, -0.75f}));
    // 24-bit.
    const auto wide = PCMWave::decode(WaveBuilder().format(1, 1, 48000, 24).chunk("data", Bytes{0, 0, 0x80, 0xFF, 0xFF, 0x7F}).bytes);
    EXPECT_EQ(wide.samples, (std::vector<float>{-1.0f, static_cast<float>(8388607.0 / 8388608.0)}));
    // 32-bit integers.
    EXPECT_EQ(PCMWave::decode(WaveBuilder().format(1, 1, 8000, 32).chunk("data", Bytes{0, 0, 0, 0x80}).bytes).samples,
              std::vector<float>{-1.0f});

    const std::vector<std::pair<Bytes, std::string>> refusals = {
        {WaveBuilder().format(1, 1, 48000, 8).chunk("data", Bytes{1, 2}).bytes, "Unsupported WAV encoding (format 1, 8 bits)."},
        {WaveBuilder().chunk("data", Bytes{1, 2}).format(1, 1, 48000, 16).bytes, "WAV data appears before its format."},
        {WaveBuilder().format(1, 0, 48000, 16).chunk("data", Bytes{1, 2}).bytes, "Invalid WAV format."},
        {WaveBuilder().format(1, 1, 0, 16).chunk("data", Bytes{1, 2}).bytes, "Invalid WAV format."},
        {WaveBuilder().format(1, 1, 48000, 16, 14).chunk("data", Bytes{1, 2}).bytes, "Invalid WAV format chunk."},
        {WaveBuilder().format(1, 1, 48000, 16).bytes, "The WAV file has no audio data."},
        {WaveBuilder().chunk("LIST", Bytes{}, 0xFFFFFFF0u).bytes, "The WAV file has no audio data."},
        {Bytes(19, 0), "The provider audio is not a WAV file."},
        {Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0}, "The WAV file has no audio data."},
    };
    for (const auto& [bytes, message] : refusals)
        EXPECT_EQ(audioError([&] { PCMWave::decode(bytes); }), message);
    EXPECT_TRUE(PCMWave::int16Samples(Bytes{1}).empty());
    EXPECT_EQ(PCMWave::int16Samples(Bytes{0xFF, 0x7F, 9}), std::vector<float>{1.0f});
}

} // namespace
} // namespace VudodUro
