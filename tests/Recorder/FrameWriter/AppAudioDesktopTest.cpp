// The app sound of a real recorded process on a recording desktop with a sound server: only
// its sound is taken, and the export places it where the take filmed it.
#include "PlatformKit/Files/FileIO.h"
#include "Recorder/RecordingKit/AppAudioCapture.h"
#include "Recorder/RecordingKit/RecordingClock.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using WendlorinTests::RecordingDesktop;
using WendlorinTests::RecordingDesktopOptions;
using WendlorinTests::TemporaryFolder;

const std::string binaries = std::string(WENDLORIN_BINARY_DIR) + "/bin/";
constexpr std::int64_t ms = 1'000'000;

// The amplitude of one frequency in a window of samples (Goertzel).
double amplitude(const std::vector<float>& samples, std::size_t from, std::size_t count, double frequency) {
    const double w = 2 * M_PI * frequency / 48000;
    double s1 = 0, s2 = 0;
    // A Hann window keeps a strong tone from leaking into other frequencies.
    for (std::size_t i = from; i < from + count && i < samples.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i - from) / static_cast<double>(count));
        const double s = hann * samples[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 4 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

// Whether a tone sounds in each millisecond of 48 kHz samples, the first sample lying
// `offset` milliseconds after time 0 (before 0 is left out).
std::vector<bool> toneByMillisecond(const std::vector<float>& samples, std::int64_t offset) {
    std::vector<bool> tone;
    for (std::int64_t at = 0; at < 4000; ++at) {
        const std::int64_t from = (at - offset) * 48;
        float peak = 0;
        for (std::int64_t i = from; i < from + 48; ++i)
            if (i >= 0 && i < static_cast<std::int64_t>(samples.size()))
                peak = std::max(peak, std::fabs(samples[static_cast<std::size_t>(i)]));
        tone.push_back(peak > 0.1f);
    }
    return tone;
}

std::vector<float> wave(const std::filesystem::path& file) {
    const std::string bytes = PlatformKit::readFile(file);
    std::vector<float> samples((bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::int16_t value;
        std::memcpy(&value, bytes.data() + 44 + 2 * i, 2);
        samples[i] = static_cast<float>(value) / 32768.0f;
    }
    return samples;
}

void sleepUntil(std::int64_t time) {
    const std::int64_t left = time - RecordingClock::now();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

TEST(AppAudioOnDesktop, TakesOnlyTheRecordedAppAndPlacesItWhereFilmed) {
    RecordingDesktopOptions options;
    options.sound = true;
    RecordingDesktop desktop(options);
    auto recorded = desktop.launch({binaries + "gtk-test-app"});
    ASSERT_EQ(recorded->readLine(), "ready " + std::to_string(recorded->pid()));
    auto other = desktop.launch({binaries + "gtk-test-app"});
    ASSERT_EQ(other->readLine(), "ready " + std::to_string(other->pid()));

    const TemporaryFolder take;
    auto capture = AppAudioCapture::start(std::set<std::int32_t>{recorded->pid()}, 0, take.path());

    const std::int64_t t0 = RecordingClock::now();
    other->write("beep 1000 3200\n");
    // Filmed: 0.2-1.2 s and 1.8-2.8 s. The first tone lies in the first interval; the
    // second runs from the end of the first interval through the pause into the second.
    sleepUntil(t0 + 400 * ms);
    recorded->write("beep 440 300\n");
    sleepUntil(t0 + 1000 * ms);
    recorded->write("beep 440 1000\n");
    EXPECT_EQ(recorded->readLine(), "beeped 440");
    EXPECT_EQ(recorded->readLine(), "beeped 440");
    EXPECT_EQ(other->readLine(), "beeped 1000");
    sleepUntil(t0 + 3300 * ms);
    const auto info = capture->stop();
    EXPECT_EQ(info.error, std::nullopt);
    ASSERT_TRUE(info.startHostNs);
    EXPECT_GT(info.samples, 48000 * 3);
    EXPECT_EQ(info.apps, std::vector<std::string>{"Gtk-test-app"});
    // The tap left nothing behind on the server.
    EXPECT_EQ(desktop.run({"pactl", "list", "short", "sinks"}).out.find("wendlorin"), std::string::npos);

    // What the capture heard, by the millisecond of the recording from t0.
    const std::vector<float> raw = [&] {
        const std::string bytes = PlatformKit::readFile(take.path() / "app-audio.f32");
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }();
    const std::vector<bool> heard = toneByMillisecond(raw, (*info.startHostNs - t0) / ms);

    const std::vector<RecordingInterval> intervals = {{t0 + 200 * ms, t0 + 1200 * ms, 0},
                                                      {t0 + 1800 * ms, t0 + 2800 * ms, 1000 * ms}};
    PlatformKit::writeFileAtomically(
        take.path() / "export-map.json",
        R"([{"scene":"1","file":"scene-0001.mov","recordingStartNs":"0","exportStartNs":"0","durationNs":"1000000000"},
            {"scene":"2","file":"scene-0002.mov","recordingStartNs":"1000000000","exportStartNs":"1000000000","durationNs":"1000000000"}])",
        0600);
    const auto report = AppAudioCapture::exportSound(take.path(), intervals);
    ASSERT_TRUE(report);
    EXPECT_NEAR(*report->peakDb, -6.0, 0.5);
    const auto samples = wave(take.path() / "app-audio.wav");
    ASSERT_EQ(samples.size(), 96000u);

    // The other app's tone (at half of full scale) is nowhere; 10 ms windows, where the
    // recorded app's tone starting or ending in a window leaks a little into 1000 Hz.
    constexpr std::size_t window = 480;
    for (std::size_t from = 0; from + window <= samples.size(); from += window)
        EXPECT_LT(amplitude(samples, from, window, 1000), 0.05) << "1000 Hz at " << from / 48 << " ms";
    // Where the recorded app's tone sounds in the movie, by the millisecond.
    const std::vector<bool> tone = toneByMillisecond(samples, 0);
    std::string map;
    for (std::size_t at = 0; at < tone.size(); at += 10)
        map += tone[at] ? '#' : '.';
    SCOPED_TRACE(map);
    auto first = [&](std::size_t from, std::size_t to) {
        return std::find(tone.begin() + from, tone.begin() + to, true) - tone.begin();
    };
    auto count = [&](std::size_t from, std::size_t to) { return std::count(tone.begin() + from, tone.begin() + to, true); };
    // The first tone, asked for 0.4 s into the recording, 0.2 s into the movie, sounds no
    // earlier than that and soon after (a new playback stream takes some milliseconds to
    // sound, more on a busy machine), for about its 300 ms.
    const auto firstStart = first(0, 700);
    EXPECT_GE(firstStart, 200);
    EXPECT_LE(firstStart, 400);
    EXPECT_GT(count(0, 700), 250);
    // The second runs 1 s from about 0.8 s of the movie, but only the parts in the intervals
    // were filmed: up to the end of the first and from the start of the second. The 600 ms
    // between them, which the capture heard, are not in the movie.
    auto heardCount = [&](std::size_t from, std::size_t to) {
        return std::count(heard.begin() + from, heard.begin() + std::min(to, heard.size()), true);
    };
    EXPECT_GT(count(700, 1000), 100);
    EXPECT_GT(count(1000, 1300), 100);
    EXPECT_GE(heardCount(1000, 2400) - count(700, 2000), 500);
    // Every millisecond of the movie sounds as the capture heard the recording at the time
    // it shows, but for the edges of the tones and the fades at the join.
    int differences = 0;
    for (std::size_t m = 0; m < 2000; ++m) {
        const std::size_t recording = m < 1000 ? 200 + m : 1800 + (m - 1000);
        differences += recording < heard.size() && heard[recording] != tone[m];
    }
    EXPECT_LE(differences, 10);
    // The join at 1 s is silent.
    for (std::size_t j = 47990; j < 48010; ++j)
        EXPECT_LT(std::fabs(samples[j]), 0.02) << j;
    EXPECT_FALSE(std::filesystem::exists(take.path() / "app-audio.f32"));
}

} // namespace
