// The app sound capture's intake (mixdown, alignment to the clock, peak, problems) and the
// export of the captured sound onto the exported movie's time line.
#include "PlatformKit/Files/FileIO.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/AppAudioCapture.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using WendlorinTests::TemporaryFolder;

constexpr std::int64_t ms = 1'000'000;
constexpr std::int64_t start = 1'000'000'000'000;

std::vector<std::uint8_t> bytesOf(const std::vector<float>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

SoundChunk mono(std::int64_t time, const std::vector<float>& samples, double rate = 48000) {
    SoundChunk chunk;
    chunk.hostTime = time;
    chunk.sampleRate = rate;
    chunk.buffers = {bytesOf(samples)};
    return chunk;
}

std::vector<float> rawSamples(const std::filesystem::path& folder) {
    const std::string bytes = PlatformKit::readFile(folder / "app-audio.f32");
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

TEST(AppAudioCapture, AlignsChunksToTheClock) {
    const TemporaryFolder folder;
    AppAudioCapture capture(folder.path(), {"org.example.b", "org.example.a"});
    EXPECT_EQ(std::filesystem::status(folder.path() / "app-audio.f32").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    capture.take(mono(start, std::vector<float>(480, 0.25f)));                   // 0-10 ms
    capture.take(mono(start + 11 * ms, std::vector<float>(480, 0.5f)));          // 1 ms late: kept as is
    capture.take(mono(start + 120 * ms, std::vector<float>(480, 0.125f), 8000)); // 100 ms gap; rate kept
    capture.take(mono(start + 123'750'000, std::vector<float>(200, -0.75f)));    // 300 samples back: nothing
    capture.take(mono(start + 120 * ms, std::vector<float>(600, 0.0625f)));      // 10 ms back: 480 dropped
    const auto info = capture.stop();
    EXPECT_EQ(info.startHostNs, start);
    EXPECT_EQ(info.sampleRate, 48000);
    EXPECT_EQ(info.apps, (std::vector<std::string>{"org.example.a", "org.example.b"}));
    EXPECT_EQ(info.peak, 0.5f);
    EXPECT_EQ(info.error, std::nullopt);
    const auto samples = rawSamples(folder.path());
    ASSERT_EQ(info.samples, 480 + 480 + 4800 + 480 + 120);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(info.samples));
    EXPECT_EQ(samples[479], 0.25f);
    EXPECT_EQ(samples[480], 0.5f);
    EXPECT_EQ(samples[960], 0.0f);
    EXPECT_EQ(samples[960 + 4799], 0.0f);
    EXPECT_EQ(samples[960 + 4800], 0.125f);
    EXPECT_EQ(samples.back(), 0.0625f);

    const auto written = AppAudioCapture::Info::fromJSON(
        parseRecordText(PlatformKit::readFile(folder.path() / "app-audio-capture.json"), "info"), "info");
    EXPECT_EQ(written, info);
    // A second stop writes the same info again.
    EXPECT_EQ(capture.stop(), info);
}

TEST(AppAudioCapture, MixesChannelsDownAndStopsAtTheFirstProblem) {
    const TemporaryFolder folder;
    AppAudioCapture capture(folder.path(), {});
    SoundChunk stereo = mono(start, {0.5f, -0.5f, 1.0f, 0.0f});
    stereo.channels = 2;
    capture.take(stereo);
    SoundChunk planar;
    planar.hostTime = start + 2 * 1'000'000'000LL / 48000;
    planar.sampleRate = 48000;
    planar.interleaved = false;
    planar.channels = 2;
    planar.buffers = {bytesOf({0.2f, 0.4f, 0.6f, 0.8f}), bytesOf({0.0f, 0.2f, 0.4f})};
    capture.take(planar);
    // Infinite and not-a-number samples are written but never become the peak.
    capture.take(mono(start + 5 * 1'000'000'000LL / 48000, {std::numeric_limits<float>::infinity(), NAN}));
    SoundChunk integers = mono(start + 7 * 1'000'000'000LL / 48000, {0.9f});
    integers.floatSamples = false;
    integers.bitsPerChannel = 16;
    capture.take(integers);
    capture.take(mono(start + 8 * 1'000'000'000LL / 48000, {0.9f}));
    const auto info = capture.stop();
    EXPECT_EQ(info.error, "The app's sound arrived in a format the recorder cannot read.");
    EXPECT_EQ(info.peak, 0.5f);
    const auto samples = rawSamples(folder.path());
    ASSERT_EQ(samples.size(), 7u);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[1], 0.5f);
    EXPECT_FLOAT_EQ(samples[2], 0.1f);
    EXPECT_FLOAT_EQ(samples[3], 0.3f);
    EXPECT_FLOAT_EQ(samples[4], 0.5f);
    EXPECT_TRUE(std::isinf(samples[5]));
    // The info file is still written: the take's sound is not lost.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "app-audio-capture.json"));
}

TEST(AppAudioCapture, NoSoundLeavesAnEmptyFileAndAStartlessInfo) {
    const TemporaryFolder folder;
    AppAudioCapture capture(folder.path(), {"org.example.app"});
    capture.sourceStopped("The sound server went away.");
    capture.sourceStopped("Later.");
    const auto info = capture.stop();
    EXPECT_EQ(info.samples, 0);
    EXPECT_EQ(info.startHostNs, std::nullopt);
    EXPECT_EQ(info.error, "The app's sound stopped: The sound server went away.");
    const std::string text = PlatformKit::readFile(folder.path() / "app-audio-capture.json");
    EXPECT_EQ(text.find("startHostNs"), std::string::npos);
    EXPECT_LT(text.find("\"apps\""), text.find("\"error\""));
    EXPECT_LT(text.find("\"peak\""), text.find("\"sampleRate\""));
    EXPECT_EQ(PlatformKit::readFile(folder.path() / "app-audio.f32"), "");
}

void writeInfo(const std::filesystem::path& folder, const AppAudioCapture::Info& info) {
    PlatformKit::writeFileAtomically(folder / "app-audio-capture.json", encodePretty(info.json()), 0600);
}

void writeMap(const std::filesystem::path& folder, const std::string& text) {
    PlatformKit::writeFileAtomically(folder / "export-map.json", text, 0600);
}

std::vector<std::int16_t> waveSamples(const std::filesystem::path& folder) {
    const std::string bytes = PlatformKit::readFile(folder / "app-audio.wav");
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

TEST(AppAudioExport, PlacesTheSoundAndReportsOnce) {
    const TemporaryFolder folder;
    EXPECT_EQ(AppAudioCapture::exportSound(folder.path(), {}), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    AppAudioCapture::Info info;
    info.startHostNs = start;
    info.samples = 2;
    info.peak = 0.5f;
    info.apps = {"org.example.app"};
    writeInfo(folder.path(), info);
    // Ten bytes: two samples and two left over.
    PlatformKit::writeFileAtomically(folder.path() / "app-audio.f32",
                                     std::string(reinterpret_cast<const char*>(bytesOf({0.5f, 0.25f}).data()), 8) + "xy",
                                     0600);
    writeMap(folder.path(), R"([{"scene":"1","file":"scene-0001.mov","recordingStartNs":"0","exportStartNs":"0","durationNs":"+1000000"}])");
    const std::vector<RecordingInterval> intervals = {{start, start + 10 * ms, 0}};
    const auto report = AppAudioCapture::exportSound(folder.path(), intervals);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->file, "app-audio.wav");
    EXPECT_EQ(report->apps, info.apps);
    EXPECT_EQ(report->peakDb, -6.0);
    EXPECT_EQ(report->error, std::nullopt);
    const auto samples = waveSamples(folder.path());
    ASSERT_EQ(samples.size(), 48u);
    EXPECT_EQ(samples[0], 16384);
    EXPECT_EQ(samples[1], 8192);
    EXPECT_EQ(samples[2], 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "app-audio.f32"));
    EXPECT_EQ(std::filesystem::status(folder.path() / "app-audio.wav").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const JSONValue summary = parseRecordText(PlatformKit::readFile(folder.path() / "app-audio.json"), "summary");
    EXPECT_EQ(summary.objectValue()->get("samples")->numberValue(), 48);
    EXPECT_EQ(summary.objectValue()->get("version")->numberValue(), 1);
    EXPECT_EQ(summary.objectValue()->get("sampleRate")->numberValue(), 48000);
    const JSONValue::Array& audible = *summary.objectValue()->get("audible")->arrayValue();
    ASSERT_EQ(audible.size(), 1u);
    EXPECT_EQ((*audible[0].arrayValue())[1].numberValue(), 0.001);

    // Once the WAVE file exists, the export only reports.
    const auto summaryTime = std::filesystem::last_write_time(folder.path() / "app-audio.json");
    EXPECT_EQ(AppAudioCapture::exportSound(folder.path(), intervals), report);
    EXPECT_EQ(std::filesystem::last_write_time(folder.path() / "app-audio.json"), summaryTime);
}

TEST(AppAudioExport, PeakInDecibels) {
    const std::vector<std::pair<float, std::optional<double>>> cases = {
        {0.5f, -6.0}, {1.0f, 0.0}, {0.25f, -12.0}, {0.0f, std::nullopt}};
    for (const auto& [peak, decibels] : cases) {
        const TemporaryFolder folder;
        AppAudioCapture::Info info;
        info.peak = peak;
        writeInfo(folder.path(), info);
        writeMap(folder.path(), "[]");
        const auto report = AppAudioCapture::exportSound(folder.path(), {});
        ASSERT_TRUE(report);
        EXPECT_EQ(report->peakDb, decibels) << peak;
        // An empty map gives a WAVE file of no samples.
        EXPECT_EQ(PlatformKit::readFile(folder.path() / "app-audio.wav").size(), 44u);
    }
}

TEST(AppAudioExport, SilenceWithoutCapturedSoundReachesTheLastScene) {
    const TemporaryFolder folder;
    writeInfo(folder.path(), {});
    writeMap(folder.path(), R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":"500000000"},
                               {"scene":"2","recordingStartNs":"600000000","exportStartNs":"500000000","durationNs":"250000000"}])");
    ASSERT_TRUE(AppAudioCapture::exportSound(folder.path(), {{start, start + 1000 * ms, 0}}));
    const auto samples = waveSamples(folder.path());
    EXPECT_EQ(samples.size(), 36000u);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(AppAudioExport, RefusesMalformedMapsAndKeepsTheRawSound) {
    const std::vector<std::string> rows = {
        R"({"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":"1.5"})",
        R"({"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":""})",
        R"({"recordingStartNs":"0","exportStartNs":"0","durationNs":"1000"})",
        R"({"scene":"1","recordingStartNs":"0","exportStartNs":"9223372036854775807","durationNs":"1"})",
        R"({"scene":"1","recordingStartNs":"9223372036854775000","exportStartNs":"-9000","durationNs":"1000"})",
    };
    for (const auto& row : rows) {
        const TemporaryFolder folder;
        writeInfo(folder.path(), {});
        PlatformKit::writeFileAtomically(folder.path() / "app-audio.f32", "", 0600);
        writeMap(folder.path(), "[" + row + "]");
        try {
            AppAudioCapture::exportSound(folder.path(), {});
            ADD_FAILURE() << row;
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.description(), "Malformed video export map.") << row;
        }
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "app-audio.f32"));
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "app-audio.wav"));
    }
    // A map longer than any WAVE file is refused before the sound is allocated.
    const TemporaryFolder folder;
    writeInfo(folder.path(), {});
    writeMap(folder.path(), R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":"9000000000000000000"}])");
    EXPECT_THROW(AppAudioCapture::exportSound(folder.path(), {}), RecordingError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "app-audio.json"));
    // A map that is not an array of string-valued objects.
    writeMap(folder.path(), R"([{"scene":1}])");
    EXPECT_THROW(AppAudioCapture::exportSound(folder.path(), {}), RecordingError);
}

TEST(AppAudioExport, OutsideFilesThatAreNotPlainFiles) {
    // An info file that is a FIFO or too large is no info file: nothing happens, and
    // nothing waits for a writer.
    {
        const TemporaryFolder folder;
        ASSERT_EQ(::mkfifo((folder.path() / "app-audio-capture.json").c_str(), 0600), 0);
        EXPECT_EQ(AppAudioCapture::exportSound(folder.path(), {}), std::nullopt);
    }
    {
        const TemporaryFolder folder;
        PlatformKit::writeFileAtomically(folder.path() / "app-audio-capture.json", std::string(2 << 20, ' '), 0600);
        EXPECT_EQ(AppAudioCapture::exportSound(folder.path(), {}), std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "app-audio.wav"));
    }
    // Raw samples that are a FIFO are read as none, without waiting for a writer.
    {
        const TemporaryFolder folder;
        AppAudioCapture::Info info;
        info.startHostNs = start;
        writeInfo(folder.path(), info);
        writeMap(folder.path(), R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":"10000000"}])");
        ASSERT_EQ(::mkfifo((folder.path() / "app-audio.f32").c_str(), 0600), 0);
        ASSERT_TRUE(AppAudioCapture::exportSound(folder.path(), {{start, start + 10 * ms, 0}}));
        const auto samples = waveSamples(folder.path());
        EXPECT_EQ(samples.size(), 480u);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
    }
}

} // namespace
