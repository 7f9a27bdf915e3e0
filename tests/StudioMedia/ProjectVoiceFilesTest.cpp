#include "StudioMedia/Audio/ProjectVoiceFiles.h"
#include "StudioMedia/Support/ProjectPath.h"
#include "tests/StudioMedia/AudioTestSupport.h"

#include "PlatformKit/System/SystemError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace StudioMedia;
using testing::StrEq;
using testing::ThrowsMessage;
namespace fs = std::filesystem;

namespace {

// A canonical voice whose sample i is (i × step) mod 30000, so any window shows where it
// was read from.
std::vector<float> ramp(std::int64_t count, int step = 1) {
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        samples[i] = JSNumber::toFloat(static_cast<std::int16_t>((i * step) % 30000));
    return samples;
}

std::vector<std::int16_t> expectedRamp(std::int64_t offset, std::int64_t count, int step = 1) {
    std::vector<std::int16_t> out;
    for (std::int64_t i = offset; i < offset + count; ++i)
        out.push_back(static_cast<std::int16_t>((i * step) % 30000));
    return out;
}

NarrationBeat beat(const std::string& id, std::optional<std::string> path) {
    return NarrationBeat{id, 0, 100, std::move(path), {}, false, {}};
}

TEST(ProjectVoiceFiles, ReadsWindowsOfVoicesAndRefusesWordForWord) {
    WendlorinTests::TemporaryFolder folder;
    WendlorinTests::writeAll(folder / "voices/a.wav", WAV::bytes(ramp(100), 48000));
    ProjectVoiceFiles files(folder.path());

    EXPECT_EQ(files.size(beat("a", "voices/a.wav")), 244);
    EXPECT_EQ(files.samples(beat("a", "voices/a.wav"), 90, 10), expectedRamp(90, 10));
    EXPECT_THAT([&] { files.samples(beat("a", "voices/a.wav"), 95, 10); },
                ThrowsMessage<WAVError>(StrEq("Voice a was truncated while reading.")));
    EXPECT_TRUE(files.samples(beat("a", "voices/a.wav"), 100, 0).empty());
    EXPECT_EQ(files.samples(beat("a", "voices/./a.wav"), 1, 2), expectedRamp(1, 2));
    EXPECT_EQ(files.openFiles(), 1u);

    EXPECT_THAT([&] { files.size(beat("b", std::nullopt)); },
                ThrowsMessage<WAVError>(StrEq("Invalid or unrecorded narration: b.")));
    EXPECT_THAT([&] { files.samples(beat("b", std::nullopt), 0, 1); },
                ThrowsMessage<WAVError>(StrEq("Invalid or unrecorded narration: b.")));

    EXPECT_EQ(files.size(beat("c", "voices/missing.wav")), std::nullopt);
    EXPECT_THROW(files.samples(beat("c", "voices/missing.wav"), 0, 1), PlatformKit::SystemError);

    // A FIFO where a voice should be is refused at once, never waited on.
    ASSERT_EQ(::mkfifo((folder / "voices/fifo.wav").c_str(), 0600), 0);
    EXPECT_THAT([&] { files.samples(beat("d", "voices/fifo.wav"), 0, 1); },
                ThrowsMessage<PlatformKit::SystemError>(
                    StrEq("Could not read " + (folder / "voices/fifo.wav").string() + ": Invalid argument")));
    // The reader stays usable after every failure.
    EXPECT_EQ(files.samples(beat("a", "voices/a.wav"), 0, 3), expectedRamp(0, 3));
}

TEST(ProjectVoiceFiles, KeepsAtMostSixtyFourFilesOpen) {
    WendlorinTests::TemporaryFolder folder;
    constexpr int count = 150;
    for (int i = 0; i < count; ++i)
        WendlorinTests::writeAll(folder / ("voices/" + std::to_string(i) + ".wav"), WAV::bytes(ramp(64, i + 1), 48000));
    ProjectVoiceFiles files(folder.path());
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; ++i) {
            const auto b = beat(std::to_string(i), "voices/" + std::to_string(i) + ".wav");
            ASSERT_EQ(files.samples(b, 10, 20), expectedRamp(10, 20, i + 1)) << i;
            ASSERT_LE(files.openFiles(), ProjectVoiceFiles::maxOpenFiles);
        }
    EXPECT_EQ(files.openFiles(), ProjectVoiceFiles::maxOpenFiles);
}

TEST(ProjectVoiceFiles, ThreadsReadTheirOwnWindows) {
    WendlorinTests::TemporaryFolder folder;
    WendlorinTests::writeAll(folder / "v.wav", WAV::bytes(ramp(48000), 48000));
    ProjectVoiceFiles files(folder.path());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::int64_t offset = (t * 9000 + i * 37) % 40000;
                if (files.samples(beat("v", "v.wav"), offset, 500) != expectedRamp(offset, 500))
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ProjectVoiceFiles, ChecksAppSoundHeaders) {
    WendlorinTests::TemporaryFolder folder;
    ProjectVoiceFiles files(folder.path());
    auto canonical = WAV::bytes(ramp(11), 48000);
    WendlorinTests::writeAll(folder / "app/ok.wav", canonical);
    EXPECT_EQ(files.appSoundLength("app/ok.wav"), 11);
    EXPECT_EQ(files.appSound("app/ok.wav", 5, 3), expectedRamp(5, 3));
    auto odd = canonical;
    odd[40] = 23; // a data size of 23 bytes: 11 whole samples
    WendlorinTests::writeAll(folder / "app/odd.wav", odd);
    EXPECT_EQ(files.appSoundLength("app/odd.wav"), 11);

    const auto notCanonical = [&](const std::string& name, std::string bytes) {
        SCOPED_TRACE(name);
        WendlorinTests::writeAll(folder / ("app/" + name), bytes);
        EXPECT_THAT([&] { files.appSoundLength("app/" + name); },
                    ThrowsMessage<WAVError>(StrEq("The app sound app/" + name + " is not a 48 kHz mono PCM16 WAV.")));
    };
    notCanonical("44100.wav", WAV::bytes(ramp(4), 44100));
    notCanonical("stereo.wav", WAV::stereo(ramp(4), ramp(4)));
    notCanonical("short.wav", canonical.substr(0, 43));
    auto longHeader = canonical;
    longHeader[16] = 18;
    longHeader.insert(36, 2, '\0');
    notCanonical("header46.wav", longHeader);
    EXPECT_THAT([&] { files.appSoundLength("app/none.wav"); },
                ThrowsMessage<WAVError>(StrEq("The app sound app/none.wav is missing.")));
}

TEST(ProjectPath, KeepsPathsInsideTheProject) {
    WendlorinTests::TemporaryFolder folder;
    const auto root = folder / "project";
    fs::create_directories(root / "voices");
    fs::create_directories(folder / "project2");
    fs::create_directories(folder / "outside");
    fs::create_directory_symlink(folder / "outside", root / "out");
    fs::create_directory_symlink(folder / "project2", root / "sibling");
    fs::create_directory_symlink(root, folder / "link");

    EXPECT_EQ(ProjectPath::resolve("voices/a.wav", root), root / "voices/a.wav");
    EXPECT_EQ(ProjectPath::resolve("voices/./a.wav", root), root / "voices/./a.wav");
    EXPECT_EQ(ProjectPath::resolve("voices//a.wav", root), root / "voices//a.wav");
    EXPECT_EQ(ProjectPath::resolve("voices/a.wav", folder / "link"), folder / "link/voices/a.wav");
    for (const std::string& path : std::vector<std::string>{"", "/etc/passwd", "../x", "voices/../../x", "voices/..", "out/a.wav", "sibling/a.wav",
          std::string("voices/a\0b", 10)}) {
        SCOPED_TRACE(path);
        try {
            ProjectPath::resolve(path, root);
            ADD_FAILURE() << "accepted";
        } catch (const ProjectPath::Unsafe& error) {
            EXPECT_EQ(error.description(), "Expected a project-relative path inside the project: " + path);
            EXPECT_EQ(error.path(), path);
        }
    }
}

} // namespace
