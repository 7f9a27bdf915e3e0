#include "Recorder/RecordingCore/AppAudioTimeline.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "tests/Recorder/Capture/CaptureTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "PlatformKit/Files/FileIO.h"

#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace RecordingCore;
namespace Timeline = AppAudioTimeline;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr std::int64_t second = 1000000000;
constexpr std::int64_t host = 5000 * second; // host-clock time of the first captured sample

std::vector<float> constantSound(float value, std::size_t count) { return std::vector<float>(count, value); }

// Places a captured sound given as a list of samples at 48 kHz.
std::vector<float> placed(const std::vector<CursorExportSpan>& spans, const std::vector<RecordingInterval>& intervals,
                          const std::vector<float>& sound, double rate = 48000) {
    return Timeline::place(spans, intervals, host, rate, static_cast<std::int64_t>(sound.size()),
                           [&](std::int64_t i) { return sound.at(static_cast<std::size_t>(i)); });
}

float gain(int k) { return static_cast<float>(0.5 - 0.5 * std::cos((k + 0.5) * M_PI / 240)); }

TEST(AppAudioTimeline, NothingToPlaceGivesSilenceAndAnEmptyFile) {
    const auto samples = placed({}, {{host, host + second, 0}}, constantSound(0.5f, 48000));
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(Timeline::audible(samples).empty());
    const auto file = Timeline::wav(samples);
    const std::vector<std::uint8_t> header = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                              16, 0, 0, 0, 1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0x00, 0x77, 0x01, 0,
                                              2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    EXPECT_EQ(file, header);
}

TEST(AppAudioTimeline, PlacesTheSoundWhereItsPictureIsShown) {
    // Recording time 0 is host time `host`; the export shows recording 2 s to 3 s at 0 s.
    std::vector<float> sound(4 * 48000);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<float>(i) / 1000000.0f;
    const auto samples = placed({{1, 2 * second, 0, second}}, {{host, host + 4 * second, 0}}, sound);
    ASSERT_EQ(samples.size(), 48000u);
    for (const std::size_t j : {0ul, 1ul, 12345ul, 47999ul})
        EXPECT_NEAR(samples[j], sound[96000 + j], 2e-6) << j;
    EXPECT_EQ(samples[0], sound[96000]) << "no seam at the start of the export";
}

TEST(AppAudioTimeline, FadesFiveMillisecondsOnEachSideOfASeam) {
    const auto sound = constantSound(0.5f, 3 * 48000);
    const std::vector<RecordingInterval> intervals = {{host, host + 3 * second, 0}};
    const auto samples = placed({{1, 0, 0, second}, {2, 2 * second, second, second}}, intervals, sound);
    ASSERT_EQ(samples.size(), 96000u);
    EXPECT_EQ(samples[47759], 0.5f);
    EXPECT_EQ(samples[47760], 0.5f * gain(239));
    EXPECT_EQ(samples[47999], 0.5f * gain(0));
    EXPECT_EQ(samples[48000], 0.5f * gain(0));
    EXPECT_EQ(samples[48239], 0.5f * gain(239));
    EXPECT_EQ(samples[48240], 0.5f);
    EXPECT_LT(samples[48000], 0.0001f);
}

TEST(AppAudioTimeline, GapsBetweenIntervalsStaySilentAndJoinAtASeam) {
    // Two filmed stretches: recording 0-1 s from host 0-1 s, recording 1-2 s from host
    // 3-4 s. Recording time 1 s is covered by the second interval only.
    const auto sound = constantSound(0.25f, 5 * 48000);
    const std::vector<RecordingInterval> intervals = {{host + 3 * second, host + 4 * second, second},
                                                      {host, host + second / 2, 0}};
    const auto samples = placed({{1, 0, 0, 2 * second}}, intervals, sound);
    ASSERT_EQ(samples.size(), 96000u);
    EXPECT_EQ(samples[0], 0.25f);
    EXPECT_EQ(samples[23999], 0.25f) << "the end of the first interval, no fade before the gap";
    EXPECT_EQ(samples[24000], 0.0f) << "recording 0.5 s to 1 s was not filmed";
    EXPECT_EQ(samples[47999], 0.0f);
    EXPECT_EQ(samples[48000], 0.25f * gain(0)) << "the next interval begins at a seam";
    EXPECT_EQ(samples[48239], 0.25f * gain(239));
    EXPECT_EQ(samples[95999], 0.25f);
}

TEST(AppAudioTimeline, ReadsTheSourceAtItsOwnRate) {
    // At 44.1 kHz, export sample 1 (20833 ns) lies between source samples 0 and 1.
    const std::vector<float> sound = {0.2f, 0.4f, 0.6f};
    const std::vector<RecordingInterval> intervals = {{host, host + second, 0}};
    const auto samples = placed({{1, 0, 0, 10 * second / 48000}}, intervals, sound, 44100);
    ASSERT_EQ(samples.size(), 10u);
    const double position = 44100.0 * 20833 / 1e9;
    EXPECT_FLOAT_EQ(samples[1], 0.2f + static_cast<float>(position) * 0.2f);

    // A host time exactly halfway between two source samples gives their mean.
    const auto halfway = Timeline::place({{1, 0, 0, second / 48000}}, intervals, host - 11337, 44100, 2,
                                         [](std::int64_t i) { return i == 0 ? 0.25f : 0.75f; });
    ASSERT_EQ(halfway.size(), 1u);
    EXPECT_NEAR(halfway[0], 0.5f, 1e-4);

    // A source of 1000 samples per second whose last (third) sample was captured at the
    // export's start: exactly on it, that sample without interpolation; from 1 ms on,
    // past it, silence.
    const auto last = Timeline::place({{1, 0, 0, 50 * second / 48000}}, intervals, host - 2000000, 1000, 3,
                                      [](std::int64_t i) { return 0.1f * static_cast<float>(i + 1); });
    ASSERT_EQ(last.size(), 50u);
    EXPECT_EQ(last[0], 0.1f * 3);
    EXPECT_EQ(last[47], 0.1f * 3);
    EXPECT_EQ(last[48], 0.0f);
    EXPECT_EQ(last[49], 0.0f);
}

TEST(AppAudioTimeline, AudibleRangesJoinShortSilences) {
    const float loud = 0.1f;
    std::vector<float> one(960, loud);
    EXPECT_EQ(Timeline::audible(one), (std::vector<std::array<double, 2>>{{0.0, 0.02}}));

    const auto withSilence = [&](std::size_t silentBlocks) {
        std::vector<float> samples(960, loud);
        samples.resize(samples.size() + silentBlocks * 960, 0.0f);
        samples.resize(samples.size() + 960, loud);
        return samples;
    };
    EXPECT_EQ(Timeline::audible(withSilence(12)), (std::vector<std::array<double, 2>>{{0.0, 0.28}})) << "240 ms";
    EXPECT_EQ(Timeline::audible(withSilence(13)), (std::vector<std::array<double, 2>>{{0.0, 0.02}, {0.28, 0.3}}))
        << "260 ms";

    EXPECT_TRUE(Timeline::audible(std::vector<float>(960, 0.00562f)).empty()) << "just under -45 dBFS";
    EXPECT_EQ(Timeline::audible(std::vector<float>(960, 0.00563f)).size(), 1u);
    // A last, shorter block counts on its own length.
    std::vector<float> tail(960 + 100, 0.0f);
    std::fill(tail.begin() + 960, tail.end(), loud);
    EXPECT_EQ(Timeline::audible(tail), (std::vector<std::array<double, 2>>{{0.02, 0.022}}));
}

TEST(AppAudioTimeline, WAVEFileReadsBackAsMono48kHz16BitPCM) {
    WendlorinTests::TemporaryFolder folder;
    const std::vector<float> samples = {0.0f, 1.0f, 2.0f, -1.0f, -2.0f, 0.5f, -0.5f, 0.25f,
                                        std::numeric_limits<float>::quiet_NaN(), 0.99999f};
    const std::vector<std::int16_t> expected = {0, 32767, 32767, -32768, -32768, 16384, -16384, 8192, 0, 32767};
    const auto bytes = Timeline::wav(samples);
    ASSERT_EQ(bytes.size(), 44 + 2 * samples.size());
    const auto file = folder / "app-audio.wav";
    PlatformKit::writeFileAtomically(file, std::string(bytes.begin(), bytes.end()));

    const auto probe = CaptureTests::runTool({"ffprobe", "-v", "error", "-show_entries",
                                              "stream=codec_name,sample_rate,channels,bits_per_sample", "-of",
                                              "default=noprint_wrappers=1", file.string()});
    ASSERT_EQ(probe.status, 0);
    EXPECT_EQ(probe.output, "codec_name=pcm_s16le\nsample_rate=48000\nchannels=1\nbits_per_sample=16\n");

    const auto raw = folder / "decoded.raw";
    CaptureTests::ffmpeg({"-i", file.string(), "-f", "s16le", "-c:a", "pcm_s16le", raw.string()});
    const std::string decoded = PlatformKit::readFile(raw);
    ASSERT_EQ(decoded.size(), 2 * expected.size());
    std::vector<std::int16_t> values(expected.size());
    std::memcpy(values.data(), decoded.data(), decoded.size());
    EXPECT_EQ(values, expected);
}

TEST(AppAudioTimeline, SoundTooLongForTheFilesSizesIsRefused) {
    // The largest count whose sizes fit: 36 + data size = 4294967294.
    const auto header = Timeline::wavHeader(Timeline::maximumWAVSamples);
    ASSERT_EQ(header.size(), 44u);
    EXPECT_EQ((std::vector<std::uint8_t>(header.begin() + 4, header.begin() + 8)),
              (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((std::vector<std::uint8_t>(header.begin() + 40, header.end())),
              (std::vector<std::uint8_t>{0xDA, 0xFF, 0xFF, 0xFF}));
    const std::string message = "The app audio is too long for a WAVE file: its 32-bit sizes hold at most 2147483629 "
                                "samples (about 12.4 hours at 48 kHz).";
    for (const std::int64_t count : {Timeline::maximumWAVSamples + 1, std::int64_t{3} * 1000 * 1000 * 1000}) {
        try {
            Timeline::wavHeader(count);
            ADD_FAILURE() << count << " samples must be refused";
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.kind(), RecordingError::Kind::io);
            EXPECT_EQ(error.description(), message);
        }
    }
}

TEST(AppAudioReport, JSONLeavesAbsentFieldsOut) {
    const AppAudioReport report{"app-audio.wav", {"Safari", "Music"}, -12.3, std::nullopt};
    const std::string text = report.json().description();
    EXPECT_EQ(text, R"({"file":"app-audio.wav","apps":["Safari","Music"],"peakDb":-12.3})");
    EXPECT_EQ(AppAudioReport::fromJSON(DodedaZid::JSONParser::parse(text), "appAudio"), report);
    EXPECT_EQ((AppAudioReport{std::nullopt, {}, std::nullopt, "No sound was captured."}).json().description(),
              R"({"apps":[],"error":"No sound was captured."})");
    EXPECT_THAT([] { AppAudioReport::fromJSON(DodedaZid::JSONParser::parse("{}"), "appAudio"); },
                ThrowsMessage<RecordingError>(StrEq("appAudio.apps: is required.")));
}

} // namespace
