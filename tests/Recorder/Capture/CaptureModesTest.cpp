#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "tests/Recorder/Capture/CaptureTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "PlatformKit/Files/FileIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;
using Mode = TutorialInputMode;

TEST(InputRoutingPolicy, TargetActivationIsSeenOnlyForVirtualInput) {
    struct Case {
        Mode mode;
        std::optional<std::int32_t> before;
        std::optional<std::int32_t> after;
        bool activated;
    };
    const std::vector<Case> cases = {
        {Mode::virtualInput, 10, 42, true},          {Mode::virtualInput, std::nullopt, 42, false},
        {Mode::virtualInput, 10, std::nullopt, false}, {Mode::virtualInput, 42, 42, false},
        {Mode::virtualInput, 10, 11, false},          {Mode::foreground, 10, 42, false},
        {Mode::hybrid, 10, 42, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(InputRoutingPolicy::targetActivated(cases[i].mode, cases[i].before, cases[i].after, 42),
                  cases[i].activated);
    }
}

TEST(InputRoutingPolicy, GlobalEventsAndInterruptionsFollowTheMode) {
    struct Case {
        Mode mode;
        bool drag;
        bool physical;
        bool global;
    };
    const std::vector<Case> global = {
        {Mode::virtualInput, false, false, false}, {Mode::virtualInput, true, false, false},
        {Mode::virtualInput, false, true, true},   {Mode::hybrid, false, false, false},
        {Mode::hybrid, true, false, true},         {Mode::foreground, false, false, true},
    };
    for (std::size_t i = 0; i < global.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(InputRoutingPolicy::mayUseGlobalEvents(global[i].mode, global[i].drag, global[i].physical),
                  global[i].global);
    }

    for (Mode mode : {Mode::virtualInput, Mode::foreground, Mode::hybrid})
        EXPECT_TRUE(InputRoutingPolicy::shouldInterrupt(mode, true, false, false, false)) << toString(mode);
    EXPECT_FALSE(InputRoutingPolicy::shouldInterrupt(Mode::virtualInput, false, false, true, false));
    EXPECT_TRUE(InputRoutingPolicy::shouldInterrupt(Mode::hybrid, false, false, true, false));
    EXPECT_FALSE(InputRoutingPolicy::shouldInterrupt(Mode::hybrid, false, false, false, false));
    EXPECT_TRUE(InputRoutingPolicy::shouldInterrupt(Mode::foreground, false, false, false, false));
    EXPECT_TRUE(InputRoutingPolicy::shouldInterrupt(Mode::virtualInput, false, true, false, false));
    EXPECT_TRUE(InputRoutingPolicy::shouldInterrupt(Mode::virtualInput, false, false, false, true));
}

TEST(NativeCaptureSizing, ScalesPointsToPixelsWithinTheLimits) {
    struct Case {
        double width;
        double height;
        double scale;
        std::optional<NativePixelSize> pixels;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {1440, 810, 2, NativePixelSize{2880, 1620}},
        {8, 100, 2, NativePixelSize{16, 200}},
        {100.25, 100, 2, NativePixelSize{201, 200}},
        {16384, 4882, 1, NativePixelSize{16384, 4882}},
        {8192, 8192, 2, std::nullopt},
        {16384, 4883, 1, std::nullopt},
        {7.9, 100, 2, std::nullopt},
        {16385, 100, 1, std::nullopt},
        {100, 100, 0, std::nullopt},
        {100, 100, -1, std::nullopt},
        {infinity, 100, 1, std::nullopt},
        {100, std::numeric_limits<double>::quiet_NaN(), 1, std::nullopt},
        {1e308, 1e308, 1e308, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
        if (c.pixels)
            EXPECT_EQ(NativeCaptureSizing::size(c.width, c.height, c.scale), *c.pixels);
        else
            EXPECT_THAT([&] { NativeCaptureSizing::size(c.width, c.height, c.scale); },
                        ThrowsMessage<RecordingError>(StrEq(
                            "Invalid or excessive native capture size (maximum 16384 per side / 80 megapixels).")));
    }
}

TEST(VideoEncodingProfile, BitRateIsHalfABitPerPixelFrameBetweenItsBounds) {
    struct Case {
        std::int64_t width;
        std::int64_t height;
        std::int64_t fps;
        std::int64_t bitRate;
    };
    const std::vector<Case> cases = {
        {1920, 1080, 60, 62208000},   {1280, 720, 30, 24000000}, {7680, 4320, 60, 800000000},
        {1920, 1080, 240, 124416000}, {0, -5, 0, 24000000},      {20000, 20000, 120, 800000000},
        {4096, 2160, 90, 398131200},  {INT64_MAX, INT64_MAX, INT64_MAX, 800000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.fps);
        EXPECT_EQ(VideoEncodingProfile::bitRate(c.width, c.height, c.fps), c.bitRate);
    }
}

// The encoder records the rate it was given in the movie itself (x264's settings, in
// kbit/s), so the bit rate of a take is visible in the movie that was encoded with it.
TEST(VideoEncodingProfile, BitRateIsTheOneTheEncodedMovieCarries) {
    WendlorinTests::TemporaryFolder folder;
    struct Case {
        std::int64_t width;
        std::int64_t height;
        std::int64_t fps;
        std::string setting;
    };
    for (const auto& c : std::vector<Case>{{1920, 1080, 60, "bitrate=62208 "}, {1280, 720, 30, "bitrate=24000 "}}) {
        SCOPED_TRACE(c.setting);
        const std::int64_t rate = VideoEncodingProfile::bitRate(c.width, c.height, c.fps);
        const auto movie = folder / ("take-" + std::to_string(c.width) + ".mov");
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        CaptureTests::ffmpeg({"-f", "lavfi", "-i",
                              "testsrc2=size=" + size + ":rate=" + std::to_string(c.fps) + ":duration=0.1", "-c:v",
                              "libx264", "-preset", "ultrafast", "-bf", "0", "-g", std::to_string(c.fps), "-b:v",
                              std::to_string(rate), "-pix_fmt", "yuv420p", movie.string()});
        const auto probe = CaptureTests::runTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                                  "stream=codec_name,width,height", "-of", "csv=p=0", movie.string()});
        EXPECT_EQ(probe.output, "h264," + std::to_string(c.width) + "," + std::to_string(c.height) + "\n");
        EXPECT_THAT(PlatformKit::readFile(movie), testing::HasSubstr(c.setting));
    }
}

TEST(CaptureWords, TakeCodecsAndWordsAreExact) {
    EXPECT_EQ(takeCodecs(), (std::set<RecordingCodec>{RecordingCodec::hevc, RecordingCodec::h264}));
    EXPECT_EQ(defaultRecordingCodec, RecordingCodec::hevc);
    EXPECT_EQ(defaultCaptureMode, CaptureMode::window);
    EXPECT_EQ(defaultTutorialInputMode, TutorialInputMode::virtualInput);
    EXPECT_EQ(parseRecordingCodec("prores4444"), RecordingCodec::prores4444);
    EXPECT_FALSE(parseRecordingCodec("HEVC"));
    EXPECT_FALSE(parseTutorialInputMode("Virtual"));
    EXPECT_EQ(toString(TutorialInputMode::virtualInput), "virtual");

    EXPECT_EQ(NativePixelSize::fromJSON(DodedaZid::JSONParser::parse(R"({"width":2880,"height":1620})"), "size"),
              (NativePixelSize{2880, 1620}));
    EXPECT_EQ((NativePixelSize{2880, 1620}).json().description(), R"({"width":2880,"height":1620})");
    EXPECT_THAT([] { NativePixelSize::fromJSON(DodedaZid::JSONParser::parse(R"({"width":2880})"), "size"); },
                ThrowsMessage<RecordingError>(StrEq("size.height: is required.")));
}

} // namespace
