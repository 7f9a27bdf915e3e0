#include "SceneTestSupport.h"

#include "DodedaZid/Compiler/Assembler.h"
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/SceneCompiler.h"

#include <cmath>
#include <limits>

using namespace DodedaZid;
using SceneTests::failure;

TEST(FrameRate, ParsesIntegerAndRationalRatesInLowestTerms) {
    struct Case {
        std::string text;
        std::int64_t numerator;
        std::int64_t denominator;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"30", 30, 1, "30"},
        {"30000/1001", 30000, 1001, "30000/1001"},
        {"60/2", 30, 1, "30"},
        {"60000/2002", 30000, 1001, "30000/1001"},
        {"0030", 30, 1, "30"},
        {"120", 120, 1, "120"},
        {"240000/2000", 120, 1, "120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FrameRate rate = FrameRate::parse(c.text);
        EXPECT_EQ(rate.numerator, c.numerator);
        EXPECT_EQ(rate.denominator, c.denominator);
        EXPECT_EQ(rate.label, c.label);
        EXPECT_EQ(rate.value, static_cast<double>(c.numerator) / static_cast<double>(c.denominator));
    }
    EXPECT_EQ(FrameRate::parse("30000/1001").value, 29.97002997002997);
}

TEST(FrameRate, RefusesTextsAndRangesWithTheirMessages) {
    const std::string notARate = "FPS must be an integer or rational frame rate, such as 30 or 30000/1001.";
    const std::vector<SceneTests::Refusal> cases = {
        {"", notARate},
        {"30/", notARate},
        {"/1001", notARate},
        {"1/2/3", notARate},
        {" 30", notARate},
        {"30 ", notARate},
        {"+30", notARate},
        {"30.0", notARate},
        {"3e1", notARate},
        {"\xd9\xa3\xd9\xa0", notARate},
        {"0", "FPS numerator is outside the allowed range (1\u2013240000)."},
        {"240001", "FPS numerator is outside the allowed range (1\u2013240000)."},
        {"0/0", "FPS numerator is outside the allowed range (1\u2013240000)."},
        {"30/0", "FPS denominator is outside the allowed range (1\u201310000)."},
        {"30/10001", "FPS denominator is outside the allowed range (1\u201310000)."},
        {"121", "Frame rate is outside the allowed range (1\u2013120)."},
        {"1/2", "Frame rate is outside the allowed range (1\u2013120)."},
        {"240000/1999", "Frame rate is outside the allowed range (1\u2013120)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { FrameRate::parse(c.text); }), c.message);
    }
}

TEST(FrameRate, TurnsFramesIntoSamplesAndSecondsIntoFrames) {
    const FrameRate ntsc = FrameRate::parse("30000/1001");
    const FrameRate thirty = FrameRate::parse("30");
    EXPECT_EQ(ntsc.sample(std::int64_t{0}), 0);
    EXPECT_EQ(ntsc.sample(std::int64_t{1}), 1602);
    EXPECT_EQ(ntsc.sample(std::int64_t{2}), 3203);
    EXPECT_EQ(thirty.sample(std::int64_t{1}), 1600);
    EXPECT_EQ(thirty.sample(0.5), 800);
    EXPECT_EQ(thirty.frames(1.0 / 60), 1);
    EXPECT_EQ(thirty.frames(-1), 0);
    EXPECT_DOUBLE_EQ(ntsc.step(), 1001.0 / 30000.0);
}

TEST(FrameRate, JSONKeepsWhatWasWrittenAndABrokenRateFailsCleanly) {
    const FrameRate ntsc = FrameRate::parse("30000/1001");
    EXPECT_EQ(SceneTests::compact(ntsc.json()),
              R"({"numerator":30000,"denominator":1001,"value":29.97002997002997,"label":"30000/1001"})");
    EXPECT_EQ(FrameRate::fromJSON(ntsc.json(), "$.rate"), ntsc);

    const FrameRate odd = FrameRate::fromJSON(SceneTests::parse(R"({"numerator":30,"denominator":1,"value":25,"label":"x"})"), "$");
    EXPECT_EQ(odd.value, 25);
    EXPECT_EQ(odd.label, "x");
    EXPECT_NE(odd, FrameRate::parse("30"));

    EXPECT_EQ(failure([] { FrameRate::fromJSON(SceneTests::parse(R"({"numerator":30.5})"), "$.rate"); }),
              "$.rate.numerator: must be an integer.");
    EXPECT_EQ(failure([] { FrameRate::fromJSON(SceneTests::parse(R"({"numerator":30,"denominator":1,"label":"30"})"), "$.rate"); }),
              "$.rate.value: must be a finite number.");

    // A rate read from a file with a zero numerator places no frame on the sample clock.
    const FrameRate broken =
        FrameRate::fromJSON(SceneTests::parse(R"({"numerator":0,"denominator":1,"value":0,"label":"0"})"), "$");
    EXPECT_EQ(failure([&] { broken.sample(std::int64_t{1}); }), "Frame 1 has no sample at the frame rate 0.");
    EXPECT_EQ(failure([] { FrameRate::parse("30").frames(std::numeric_limits<double>::infinity()); }),
              "Infinity seconds have no frame count at the frame rate 30.");
}

TEST(StudioTime, RoundsToMillisecondsAndAddsHoursFromOneHour) {
    struct Case {
        double seconds;
        bool ms;
        std::string text;
    };
    const std::vector<Case> cases = {
        {75.5, true, "01:15.500"},
        {3725, false, "01:02:05"},
        {59.9996, false, "01:00"},
        {360000, false, "100:00:00"},
        {-3, false, "00:00"},
        {3600, false, "01:00:00"},
        {3599.9995, false, "01:00:00"},
        {std::nan(""), true, "00:00.000"},
        {std::numeric_limits<double>::infinity(), true, "00:00.000"},
        {0.0005, true, "00:00.001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(studioTime(c.seconds, c.ms), c.text);
    }
}

TEST(MediaMath, CountsFromDocumentsMustBeWholeNumbersThatFit) {
    EXPECT_EQ(MediaMath::roundedCount(2.5, "m"), 3);
    EXPECT_EQ(MediaMath::roundedCount(-2.5, "m"), -2);
    EXPECT_EQ(MediaMath::truncatedCount(-2.9, "m"), -2);
    EXPECT_EQ(MediaMath::truncatedCount(9007199254740991.0, "m"), 9007199254740991);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -1e300, 9007199254740992.0}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failure([&] { MediaMath::roundedCount(bad, "Too large."); }), "Too large.");
        EXPECT_EQ(failure([&] { MediaMath::truncatedCount(bad, "Too large."); }), "Too large.");
    }
}

TEST(SceneCompiler, SpedFramesNeverPlayFasterThanAsked) {
    const FrameRate rate = FrameRate::parse("30");
    EXPECT_EQ(SceneCompiler::spedFrames(1.0, 2, rate), 15);
    EXPECT_EQ(SceneCompiler::spedFrames(0.01, 4, rate), 1);
    EXPECT_EQ(SceneCompiler::spedFrames(1.0, 2.9, rate), 11);
    EXPECT_EQ(SceneCompiler::spedFrames(10, 3, rate), 100);
    EXPECT_EQ(failure([&] { SceneCompiler::spedFrames(std::nan(""), 2, rate); }),
              "A sped passage of NaN seconds at speed 2 has no frame count.");
}

TEST(FrameRect, WritesHundredthsRoundedHalfAwayFromZero) {
    EXPECT_EQ(SceneTests::compact(FrameRect{0.125, -0.125, 10, 10.005}.json()), "[0.13,-0.13,10,10.01]");
}

namespace {

Shot laidShot(ShotKind type, std::int64_t start, std::int64_t frames, std::string sourceId) {
    Shot shot(type, frames, "recorded-action", "scene", std::move(sourceId));
    shot.outputStartFrame = start;
    shot.outputEndFrame = start + frames;
    return shot;
}

} // namespace

TEST(Assembler, OutputAtFindsTheShotAndItsSourceTime) {
    Shot play = laidShot(ShotKind::play, 0, 30, "take-a");
    play.startSeconds = 10;
    play.endSeconds = 11;
    Shot sped = laidShot(ShotKind::play, 30, 60, "take-a");
    sped.startSeconds = 20;
    sped.endSeconds = 24;
    sped.speed = 2;
    Shot hold = laidShot(ShotKind::hold, 90, 30, "take-a");
    hold.atSeconds = 5;
    Shot graphic = laidShot(ShotKind::graphic, 120, 30, "graphic:scene");
    graphic.graphicOffsetFrames = 15;
    const std::vector<Shot> shots = {play, sped, hold, graphic};
    const OutputTimeline timeline{shots, FrameRate::parse("30"), 5};

    struct Case {
        double seconds;
        ShotKind type;
        double sourceSeconds;
    };
    const std::vector<Case> cases = {
        {-5, ShotKind::play, 10},
        {std::nan(""), ShotKind::play, 10},
        {0.5, ShotKind::play, 10.5},
        {1.0, ShotKind::play, 20},  // a time on a shot's end belongs to the next shot
        {2.0, ShotKind::play, 22},  // 60 frames over 4 seconds: two source seconds a second
        {3.5, ShotKind::hold, 5},
        {4.0, ShotKind::graphic, 0.5},
        {99, ShotKind::graphic, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const OutputPoint point = Assembler::outputAt(timeline, c.seconds);
        EXPECT_EQ(point.type, c.type);
        EXPECT_DOUBLE_EQ(point.sourceSeconds, c.sourceSeconds);
    }

    const std::vector<Shot> played = {play};
    const OutputPoint last = Assembler::outputAt(OutputTimeline{played, FrameRate::parse("30"), 1}, 99);
    EXPECT_DOUBLE_EQ(last.sourceSeconds, 11 - 0.0000001);
    EXPECT_EQ(last.sourceId, "take-a");
    EXPECT_EQ(last.sceneId, "scene");

    EXPECT_EQ(failure([] { Assembler::outputAt(OutputTimeline{{}, FrameRate::parse("30"), 0}, 0); }),
              "No output picture is available.");
}
