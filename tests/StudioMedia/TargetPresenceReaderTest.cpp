#include "StudioMedia/Picture/TargetPresenceReader.h"
#include "tests/StudioMedia/MovieTestSupport.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace StudioMedia;
using Status = TargetPresenceReading::Status;
namespace Measure = TargetPresenceMeasure;

const TargetPresenceParameters defaults;

TEST(TargetPresenceMeasure, CropsInsetAndAligned) {
    EXPECT_EQ(Measure::crop(0, 0, 100, 50, 1920, 1080, defaults), (Measure::Crop {10, 4, 80, 40, 40, 20}));
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [x, y, w, h] : std::vector<std::array<double, 4>> {
             {0, 0, 10, 100}, {0, 0, 0, 50}, {inf, 0, 100, 50}, {2000, 0, 100, 50}, {0, 0, 1e300, 50}, {std::nan(""), 0, 100, 50}})
        EXPECT_FALSE(Measure::crop(x, y, w, h, 1920, 1080, defaults)) << x << " " << w;
    // Clipped at the picture's edge.
    EXPECT_EQ(Measure::crop(1900, 0, 200, 100, 1920, 1080, defaults), std::nullopt);
    EXPECT_EQ(Measure::crop(1800, 0, 200, 100, 1920, 1080, defaults), (Measure::Crop {1820, 10, 100, 80, 50, 40}));
}

TEST(TargetPresenceMeasure, InkAndPresenceRules) {
    EXPECT_EQ(Measure::ink(std::vector<std::uint8_t>(64 * 3, 128), 26).count, 0);
    // A target of 40 ink pixels in a 20 × 20 picture, and other ink elsewhere.
    std::vector<std::uint8_t> blank(400, 200), target = blank, other = blank;
    for (int i = 0; i < 40; ++i) {
        target[i] = 0;
        other[399 - i] = 0;
    }
    EXPECT_EQ(Measure::ink(target, 26).count, 40);

    std::vector<double> times;
    for (int k = 0; k < 20; ++k)
        times.push_back(k * 0.05);
    const auto frames = [&](int absentUntil, int goneFrom) {
        std::vector<std::vector<std::uint8_t>> result;
        for (int k = 0; k < 20; ++k)
            result.push_back(k < absentUntil ? blank : k >= goneFrom ? other : target);
        return result;
    };
    // Event at 0.6: the reference is the sample at 0.45.
    EXPECT_EQ(Measure::measure(frames(0, 20), times, 0.6, defaults), (Measure::Result {Status::judged, std::nullopt, std::nullopt}));
    EXPECT_EQ(Measure::measure(frames(3, 20), times, 0.6, defaults), (Measure::Result {Status::judged, times[3], std::nullopt}));
    EXPECT_EQ(Measure::measure(frames(2, 20), times, 0.6, defaults), (Measure::Result {Status::judged, std::nullopt, std::nullopt}));
    EXPECT_EQ(Measure::measure(frames(0, 15), times, 0.6, defaults),
              (Measure::Result {Status::judged, std::nullopt, times[15]}));
    // Gone before the event is reported at the event.
    EXPECT_EQ(Measure::measure(frames(0, 10), times, 0.6, defaults).goneSeconds, 0.6);
    EXPECT_EQ(Measure::measure(frames(20, 20), times, 0.6, defaults).status, Status::empty);
    EXPECT_EQ(Measure::measure(frames(0, 20), {0, 0.05, 0.1, 0.15, 0.2}, 0.6, defaults).status, Status::unread);
}

class TargetPresenceReaderTest : public testing::Test {
protected:
    WendlorinTests::TemporaryFolder folder;
};

// A menu item appears at 1.0 s before a click at 2.0 s; a button goes at 2.3 s after it.
TEST_F(TargetPresenceReaderTest, ItemAppearsAndButtonGoes) {
    const auto movie = folder / "take.mp4";
    WendlorinTests::makeMovie(movie,
                              "color=c=white:s=720x406:r=30,"
                              "drawbox=x=100:y=100:w=120:h=40:color=black:t=fill:enable='gte(t,1)',"
                              "drawbox=x=400:y=200:w=120:h=40:color=0x202020:t=fill:enable='lt(t,2.3)'",
                              "4");
    const std::vector<TargetPresenceRequest> requests = {
        {"item", 60, 70, 200, 100, 2.0},    {"button", 360, 170, 200, 100, 2.0}, {"narrow", 0, 0, 10, 100, 2.0},
        {"blank", 300, 320, 200, 80, 2.0}, {"timeless", 60, 70, 200, 100, std::nan("")}, {"late", 60, 70, 200, 100, 50},
    };
    const auto readings = TargetPresenceReader::read(movie, requests, defaults);
    ASSERT_EQ(readings.size(), 6u);
    EXPECT_EQ(readings[0].id, "item");
    EXPECT_EQ(readings[0].status, Status::judged);
    ASSERT_TRUE(readings[0].appearsSeconds);
    EXPECT_NEAR(*readings[0].appearsSeconds, 1.0, 0.051);
    EXPECT_FALSE(readings[0].goneSeconds);
    EXPECT_EQ(readings[1].status, Status::judged);
    EXPECT_FALSE(readings[1].appearsSeconds);
    ASSERT_TRUE(readings[1].goneSeconds);
    EXPECT_NEAR(*readings[1].goneSeconds, 2.3, 0.051);
    EXPECT_EQ(readings[2].status, Status::small);
    EXPECT_EQ(readings[3].status, Status::empty);
    EXPECT_EQ(readings[4].status, Status::small);
    EXPECT_EQ(readings[5].status, Status::unread); // every sample time past the movie's end

    // A window of more samples than any movie holds makes the request unusable.
    TargetPresenceParameters endless = defaults;
    endless.windowSeconds = 1e300;
    EXPECT_EQ(TargetPresenceReader::read(movie, {requests[0]}, endless)[0].status, Status::small);
}

TEST_F(TargetPresenceReaderTest, EmptyRequestsAndMoviesWithoutPictures) {
    EXPECT_TRUE(TargetPresenceReader::read(folder / "never-opened.mp4", {}, defaults).empty());
    const auto audio = folder / "audio.m4a";
    WendlorinTests::ffmpeg({"-f", "lavfi", "-i", "sine=d=0.5", "-c:a", "aac", audio.string()});
    try {
        TargetPresenceReader::read(audio, {{"a", 0, 0, 10, 10, 1}}, defaults);
        ADD_FAILURE() << "read a movie without pictures";
    } catch (const PictureAnalysisError& error) {
        EXPECT_EQ(error.kind(), PictureAnalysisError::Kind::noVideoTrack);
    }
}

} // namespace
