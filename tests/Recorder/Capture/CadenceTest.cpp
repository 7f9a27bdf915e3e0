#include "Recorder/RecordingCore/CaptureCadence.h"
#include "Recorder/RecordingCore/FrameTimingSequence.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr std::int64_t period60 = 16666666;
constexpr std::int64_t millisecond = 1000000;

// A frame whose stamp leads its arrival by exactly the grid lead, so its grid time is its
// arrival.
std::optional<std::int64_t> frameAt(CaptureCadence& cadence, std::int64_t time) {
    return cadence.admit(time + CaptureCadence::lead, time);
}

TEST(CaptureCadence, RatesAreKeptWithinTheirRules) {
    EXPECT_EQ(CaptureCadence(0).fps(), 1);
    EXPECT_EQ(CaptureCadence(-30).fps(), 1);
    EXPECT_EQ(CaptureCadence(60, 60).videoFPS(), std::nullopt);
    EXPECT_EQ(CaptureCadence(60, 90).videoFPS(), std::nullopt);
    EXPECT_EQ(CaptureCadence(60, 0).videoFPS(), std::nullopt);
    EXPECT_EQ(CaptureCadence(60, 30).videoFPS(), 30);
    EXPECT_EQ(CaptureCadence(0, 30).videoFPS(), std::nullopt);
    CaptureCadence sameRate(60, 60);
    frameAt(sameRate, 0);
    frameAt(sameRate, 2 * period60);
    const auto summary = sameRate.finishInterval(millisecond);
    EXPECT_EQ(summary.videoFPS, std::nullopt);
    EXPECT_EQ(summary.videoPeriods, std::nullopt);
}

TEST(CaptureCadence, GridTimeFollowsTheStampUnlessTheFrameArrivedEarlier) {
    CaptureCadence cadence(60);
    EXPECT_EQ(cadence.admit(1000 * millisecond + millisecond, 1000 * millisecond), 1000 * millisecond + millisecond - CaptureCadence::lead);
    EXPECT_EQ(cadence.summary().clamped, 0);
    EXPECT_EQ(cadence.anchor(), 1000 * millisecond + millisecond - CaptureCadence::lead);

    CaptureCadence clamped(60);
    EXPECT_EQ(clamped.admit(1020 * millisecond, 1000 * millisecond), 1000 * millisecond);
    EXPECT_EQ(clamped.summary().clamped, 1);
}

TEST(CaptureCadence, AdmitsOneFramePerSlotAndDropsSurplus) {
    CaptureCadence cadence(60);
    EXPECT_EQ(frameAt(cadence, 0), 0) << "the first frame anchors the grid";
    EXPECT_EQ(frameAt(cadence, 5 * millisecond), std::nullopt) << "5 ms later, same slot";
    EXPECT_EQ(frameAt(cadence, 0), std::nullopt) << "not after the last kept frame";
    EXPECT_EQ(frameAt(cadence, 12500000), 12500000) << "slot 1 begins 0.75 period after the anchor";
    EXPECT_EQ(cadence.lastSlot(), 1);
    EXPECT_EQ(frameAt(cadence, 27500000), 27500000) << "15 ms after the last kept frame, even in the same slot";
    EXPECT_EQ(cadence.lastSlot(), 1);
    EXPECT_EQ(frameAt(cadence, 28500000), std::nullopt) << "1 ms later, same slot";

    const auto summary = cadence.finishInterval(40 * millisecond);
    EXPECT_EQ(summary.delivered, 6);
    EXPECT_EQ(summary.kept, 3);
    EXPECT_EQ(summary.surplus, 3);
    EXPECT_EQ(summary.missed, 0);
    EXPECT_EQ(summary.intervalP50Milliseconds, 15);
    EXPECT_EQ(summary.intervalMaxMilliseconds, 15);
    EXPECT_EQ(summary.seconds, 0.04);
}

TEST(CaptureCadence, CountsMissedFramesAndRestartsTheGridAfterLongGaps) {
    CaptureCadence cadence(60);
    frameAt(cadence, 0);
    frameAt(cadence, 43333332); // 2.6 periods
    EXPECT_EQ(cadence.summary().missed, 2);
    cadence.noteIdle();
    frameAt(cadence, 43333332 + 3 * period60);
    EXPECT_EQ(cadence.summary().missed, 2) << "the gap after an idle report does not count";
    EXPECT_EQ(cadence.summary().idle, 1);

    const std::int64_t far = 43333332 + 3 * period60 + 4 * period60;
    EXPECT_EQ(frameAt(cadence, far), far);
    EXPECT_EQ(cadence.anchor(), far) << "a gap of four periods restarts the grid";
    EXPECT_EQ(cadence.lastSlot(), 0);
    EXPECT_EQ(cadence.summary().missed, 2);

    cadence.restart();
    EXPECT_EQ(frameAt(cadence, far - 1), far - 1) << "after a restart any frame is admitted and anchors";
    EXPECT_EQ(cadence.anchor(), far - 1);

    const auto summary = cadence.finishInterval(-5);
    EXPECT_EQ(summary.seconds, 0.0);
    EXPECT_EQ(summary.kept, 5);
    EXPECT_EQ(summary.intervalP50Milliseconds, 43.33) << "only the counted gap";
    EXPECT_EQ(summary.intervalP95Milliseconds, 43.33);
    EXPECT_EQ(summary.intervalMaxMilliseconds, 43.33);
    EXPECT_EQ(summary.stampLeadP50Milliseconds, 16.67);

    const auto empty = cadence.finishInterval(0);
    EXPECT_EQ(empty.kept, 0);
    EXPECT_EQ(empty.intervalP50Milliseconds, std::nullopt) << "a finished interval starts the next";
    EXPECT_EQ(empty.stampLeadMaxMilliseconds, std::nullopt);
    EXPECT_EQ(cadence.lastKept(), far - 1) << "the grid carries over";
}

TEST(CaptureCadence, WarnsWhenMoreThanATenthOfTheFramesWereMissed) {
    CaptureCadence cadence(60);
    for (int i = 0; i < 40; ++i)
        frameAt(cadence, i * 2 * period60);
    const auto summary = cadence.finishInterval(1000 * millisecond);
    EXPECT_EQ(summary.kept, 40);
    EXPECT_EQ(summary.missed, 39);
    EXPECT_EQ(summary.missedShare(), 49);
    EXPECT_EQ(summary.warning(),
              "The capture missed 49 % of the 60 fps frames while the picture changed (95 % of frames within 33.3 "
              "ms). Motion in this segment may look uneven. Busy apps or a very large window slow the capture; the "
              "footage is kept.");

    CaptureCadence::Summary quiet(60);
    quiet.seconds = 1;
    quiet.kept = 29;
    quiet.missed = 29;
    EXPECT_EQ(quiet.warning(), std::nullopt) << "29 kept frames";
    quiet.kept = 45;
    quiet.missed = 5;
    EXPECT_EQ(quiet.warning(), std::nullopt) << "exactly a tenth missed";
    quiet.missed = 6;
    EXPECT_TRUE(quiet.warning());
    quiet.seconds = 0.999;
    EXPECT_EQ(quiet.warning(), std::nullopt) << "shorter than a second";
}

TEST(CaptureCadence, MovieRateWarningNamesTheVideoFrames) {
    CaptureCadence cadence(60, 30);
    for (int i = 0; i < 40; ++i)
        frameAt(cadence, i * 55 * millisecond);
    const auto summary = cadence.finishInterval(2000 * millisecond);
    EXPECT_EQ(summary.missed, 78);
    EXPECT_EQ(summary.videoFPS, 30);
    EXPECT_EQ(summary.videoPeriods, 64);
    EXPECT_EQ(summary.videoMissed, 39);
    EXPECT_EQ(summary.videoMissedShare(), 61);
    EXPECT_EQ(summary.warning(),
              "The capture missed 61 % of the frames the 30 fps video needs while the picture changed (66 % of the 60 "
              "fps capture; 95 % of frames within 55.0 ms). Motion in this segment may look uneven. Busy apps or a "
              "very large window slow the capture; the footage is kept.");

    CaptureCadence::Summary enough = summary;
    enough.videoMissed = 6;
    EXPECT_EQ(enough.warning(), std::nullopt) << "the movie got more than nine frames in ten";
    enough.intervalP95Milliseconds.reset();
    enough.videoMissed = 7;
    EXPECT_EQ(enough.warning(),
              "The capture missed 11 % of the frames the 30 fps video needs while the picture changed (66 % of the 60 "
              "fps capture). Motion in this segment may look uneven. Busy apps or a very large window slow the "
              "capture; the footage is kept.");
}

TEST(CaptureCadence, ScrollStillTimeOfTheWorstScroll) {
    CaptureCadence cadence(60);
    for (const std::int64_t change : {0, 100, 150, 400, 450})
        cadence.noteChange(change * millisecond);
    cadence.noteScroll(100 * millisecond, 400 * millisecond, 200); // still 250 ms: 1.25 of its limit
    cadence.noteScroll(0, 150 * millisecond, 50);                  // still 100 ms: twice its limit
    cadence.noteScroll(0, 150 * millisecond, 50);                  // as bad, noted later: not chosen
    cadence.noteScroll(420 * millisecond, 440 * millisecond, 1);   // no change inside
    cadence.noteScroll(450 * millisecond, 460 * millisecond, 1);   // one change
    cadence.noteScroll(500 * millisecond, 400 * millisecond, 1);   // backwards: ignored
    cadence.noteScroll(0, 400 * millisecond, 0);                   // no limit: ignored
    const auto summary = cadence.finishInterval(1000 * millisecond);
    EXPECT_EQ(summary.scrollStillMaxMilliseconds, 100);
    EXPECT_EQ(summary.scrollStillLimitMilliseconds, 50);
    EXPECT_EQ(summary.scrollWarning(),
              "The picture stood still for 100 ms while the scroll was under way, so the scroll stops and starts in "
              "the video; the footage is kept. The app or page was busy, often loading images or starting animations "
              "for the first time, which a second pass does not repeat. Record the scene again for an even scroll. If "
              "it stands still again, the app is busy whenever it scrolls there: keep that take.");

    cadence.noteChange(0);
    cadence.noteChange(300 * millisecond);
    cadence.noteScroll(0, 300 * millisecond, 300);
    const auto atLimit = cadence.finishInterval(1000 * millisecond);
    EXPECT_EQ(atLimit.scrollStillMaxMilliseconds, 300) << "changes on the scroll's ends count";
    EXPECT_EQ(atLimit.scrollWarning(), std::nullopt) << "not above its limit";
}

TEST(CaptureCadence, SummaryJSONLeavesAbsentFieldsOut) {
    CaptureCadence::Summary summary(30);
    EXPECT_EQ(summary.json().description(),
              R"({"fps":30,"seconds":0,"delivered":0,"kept":0,"surplus":0,"clamped":0,"idle":0,"missed":0})");
    summary.seconds = 1.25;
    summary.intervalP95Milliseconds = 33.34;
    summary.videoMissed = 2;
    const auto text = summary.json().description();
    EXPECT_EQ(text, R"({"fps":30,"seconds":1.25,"delivered":0,"kept":0,"surplus":0,"clamped":0,"idle":0,"missed":0,"intervalP95Milliseconds":33.34,"videoMissed":2})");
    EXPECT_EQ(CaptureCadence::Summary::fromJSON(DodedaZid::JSONParser::parse(text), "capture"), summary);
    EXPECT_THAT([] { CaptureCadence::Summary::fromJSON(DodedaZid::JSONParser::parse(R"({"fps":30})"), "capture"); },
                ThrowsMessage<RecordingError>(StrEq("capture.seconds: is required.")));
}

TEST(FrameTimingSequence, EachFrameLastsUntilTheNextAndRefusalsChangeNothing) {
    FrameTimingSequence sequence;
    EXPECT_EQ(sequence.push(0), std::nullopt);
    EXPECT_EQ(sequence.push(33), (FrameSpan{0, 33}));
    EXPECT_THAT([&] { sequence.push(33); },
                ThrowsMessage<RecordingError>(StrEq("Non-increasing video presentation timestamp.")));
    EXPECT_THAT([&] { sequence.push(-1); },
                ThrowsMessage<RecordingError>(StrEq("Non-increasing video presentation timestamp.")));
    EXPECT_THAT([&] { sequence.flush(33); },
                ThrowsMessage<RecordingError>(StrEq("Final video sample has no positive duration.")));
    EXPECT_EQ(sequence.pendingPTS(), 33);
    EXPECT_EQ(sequence.endNanoseconds(), 33);
    EXPECT_EQ(sequence.flush(50), (FrameSpan{33, 17}));
    EXPECT_EQ(sequence.pendingPTS(), std::nullopt);
    EXPECT_EQ(sequence.flush(60), std::nullopt);
    EXPECT_THROW(sequence.push(49), RecordingError) << "a new movie part starts at the end";
    EXPECT_EQ(sequence.push(50), std::nullopt);
    EXPECT_EQ(FrameSpan::fromJSON(DodedaZid::JSONParser::parse(R"({"start":5,"duration":6})"), "span"), (FrameSpan{5, 6}));
    EXPECT_EQ((FrameSpan{5, 6}).json().description(), R"({"start":5,"duration":6})");
}

} // namespace
