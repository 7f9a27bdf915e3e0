// Microphones on a recording desktop's sound server: the sources that record (a virtual
// microphone made from a sink), the default one first, access, and a live level of a tone.
#include "Recorder/RecordingKit/ClipMicrophone.h"
#include "Recorder/RecordingKit/ClipRecording.h"
#include "tests/Recorder/FrameWriter/TakeSupport.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Recorder/Input/InputTestSupport.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/ScopedEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace RecordingKit;
using namespace WendlorinTests;

const std::string binaries = std::string(WENDLORIN_BINARY_DIR) + "/bin/";

TEST(MicrophoneMeter, LevelOfPower) {
    EXPECT_FLOAT_EQ(MicrophoneMeter::levelOfPower(-25), 0.5f);
    EXPECT_FLOAT_EQ(MicrophoneMeter::levelOfPower(-60), 0.0f);
    EXPECT_FLOAT_EQ(MicrophoneMeter::levelOfPower(0), 1.0f);
    EXPECT_FLOAT_EQ(MicrophoneMeter::levelOfPower(6), 1.0f);
    EXPECT_EQ(parseMicrophoneAccess("granted"), MicrophoneAccess::granted);
    EXPECT_EQ(parseMicrophoneAccess("Granted"), std::nullopt);
    MicrophoneMeter stopped;
    EXPECT_EQ(stopped.level(), 0.0f);
    stopped.stop();
    stopped.stop();
}

TEST(Microphone, SourcesAccessAndTheMeterOnADesktop) {
    RecordingDesktopOptions options;
    options.sound = true;
    RecordingDesktop desktop(options);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"pactl", "load-module", "module-null-sink", "sink_name=mic"},
          std::vector<std::string>{"pactl", "load-module", "module-remap-source", "master=mic.monitor",
                                   "source_name=virtualmic", "source_properties=device.description=Zeta-Mic"},
          std::vector<std::string>{"pactl", "load-module", "module-remap-source", "master=mic.monitor",
                                   "source_name=othermic", "source_properties=device.description=Alpha-Mic"},
          std::vector<std::string>{"pactl", "set-default-source", "virtualmic"}})
        ASSERT_EQ(desktop.run(command).status, 0);

    EXPECT_EQ(MicrophoneAccessState::current(), MicrophoneAccess::granted);
    EXPECT_TRUE(MicrophoneAccessState::request());
    const auto microphones = Microphone::all();
    // The default first even though another name sorts before it; no monitors.
    ASSERT_EQ(microphones.size(), 2u);
    EXPECT_EQ(microphones[0], (Microphone{"virtualmic", "Zeta-Mic"}));
    EXPECT_EQ(microphones[1], (Microphone{"othermic", "Alpha-Mic"}));
    EXPECT_EQ(Microphone::preferred(), microphones[0]);

    MicrophoneMeter meter;
    meter.start("no-such-source");
    EXPECT_EQ(meter.deviceID(), std::nullopt);
    meter.start("virtualmic");
    EXPECT_EQ(meter.deviceID(), "virtualmic");
    meter.start("virtualmic");
    EXPECT_EQ(meter.deviceID(), "virtualmic");
    // A tone at half of full scale played into the microphone's sink.
    EnvironmentChanges environment = desktop.environment();
    environment.emplace_back("PULSE_SINK", "mic");
    ChildProcess app({binaries + "gtk-test-app"}, environment);
    OutputLines lines(app);
    ASSERT_TRUE(lines.waitFor([](const std::string& line) { return line.rfind("ready ", 0) == 0; }));
    app.write("beep 440 4000\n");
    float heard = 0;
    for (int attempt = 0; attempt < 300 && heard < 0.7f; ++attempt) {
        heard = std::max(heard, meter.level());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // About -9 dB: 0.82.
    EXPECT_GT(heard, 0.7f);
    EXPECT_LT(heard, 0.9f);
    meter.stop();
    EXPECT_EQ(meter.level(), 0.0f);
    EXPECT_EQ(meter.deviceID(), std::nullopt);

    // Without a sound server: denied, and no microphones.
    const ScopedEnvironment gone("PULSE_SERVER", std::string("unix:/nonexistent/pulse.sock"));
    EXPECT_EQ(MicrophoneAccessState::current(), MicrophoneAccess::denied);
    EXPECT_TRUE(Microphone::all().empty());
    EXPECT_EQ(Microphone::preferred(), std::nullopt);
}

TEST(ClipRecordingOnDesktop, RecordsAndMetersTheMicrophone) {
    RecordingDesktopOptions options;
    options.sound = true;
    RecordingDesktop desktop(options);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"pactl", "load-module", "module-null-sink", "sink_name=mic"},
          std::vector<std::string>{"pactl", "load-module", "module-remap-source", "master=mic.monitor",
                                   "source_name=virtualmic"}})
        ASSERT_EQ(desktop.run(command).status, 0);
    EnvironmentChanges environment = desktop.environment();
    environment.emplace_back("PULSE_SINK", "mic");
    ChildProcess app({binaries + "gtk-test-app"}, environment);
    OutputLines lines(app);
    ASSERT_TRUE(lines.waitFor([](const std::string& line) { return line.rfind("ready ", 0) == 0; }));
    const auto window = FrameWriterTests::windowOf(app.pid());

    const TemporaryFolder folder;
    ClipTarget target;
    target.kind = ClipTarget::Kind::window;
    target.windowID = window.number;
    target.processID = app.pid();
    target.title = window.title;
    target.width = window.frame.width;
    target.height = window.frame.height;
    auto clip = ClipRecording::start(target, folder.path() / "voice.mov", std::string("virtualmic"), false, 15,
                                     folder.path() / "recorder");
    EXPECT_TRUE(clip->hasMicrophone());
    app.write("beep 440 1500\n");
    float heard = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        heard = std::max(heard, clip->level());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Full-scale half sine: about -6 dB of peak, 0.88.
    EXPECT_GT(heard, 0.8f);
    ASSERT_TRUE(lines.waitFor([](const std::string& line) { return line == "beeped 440"; }));
    const ClipRecording::Result result = clip->stop();
    EXPECT_TRUE(result.hasMicrophone);
    EXPECT_EQ(clip->problem(), std::nullopt);
    // The movie carries the microphone as AAC beside the pictures.
    const ProcessResult probe = ChildProcess::run({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                                   "stream=codec_type,codec_name", "-of", "csv=p=0",
                                                   result.movie.string()});
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_THAT(probe.out, testing::HasSubstr("h264,video"));
    EXPECT_THAT(probe.out, testing::HasSubstr("aac,audio"));
}

} // namespace
