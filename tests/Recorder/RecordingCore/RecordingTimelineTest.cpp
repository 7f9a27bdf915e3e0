#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/RecordingTimeline.h"

#include <gtest/gtest.h>
#include <limits>

using namespace RecordingCore;
using DodedaZid::JSONValue;

namespace {

template <class Operation>
std::string failureOf(Operation operation) {
    try {
        operation();
    } catch (const RecordingError& error) {
        return error.description();
    }
    return "no failure";
}

RecordingTimeline twoIntervals() {
    RecordingTimeline timeline;
    timeline.begin(100);
    timeline.end(200);
    timeline.begin(300);
    timeline.end(350);
    return timeline;
}

} // namespace

TEST(RecordingTimeline, NewTimelineMapsNothing) {
    RecordingTimeline timeline;
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{1}, std::numeric_limits<std::int64_t>::max()})
        EXPECT_EQ(timeline.map(t), std::nullopt);
    EXPECT_EQ(timeline.durationNanoseconds(), 0);
}

TEST(RecordingTimeline, MapsAcrossEndedIntervalsWithExclusiveEnds) {
    const auto timeline = twoIntervals();
    EXPECT_EQ(timeline.durationNanoseconds(), 150);
    EXPECT_EQ(timeline.intervals(), (std::vector<RecordingInterval>{{100, 200, 0}, {300, 350, 100}}));
    const std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> cases = {
        {150, 50}, {200, std::nullopt}, {250, std::nullopt}, {300, 100},
        {349, 149}, {350, std::nullopt}, {50, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [source, movie] : cases) {
        SCOPED_TRACE(source);
        EXPECT_EQ(timeline.map(source), movie);
    }
}

TEST(RecordingTimeline, OpenIntervalExtendsAndOldIntervalsStillMap) {
    auto timeline = twoIntervals();
    EXPECT_EQ(failureOf([&] { timeline.begin(340); }), "Source clock moved backwards.");
    timeline.begin(350);
    EXPECT_EQ(timeline.map(400), 200);
    EXPECT_EQ(timeline.map(345), 145);
    EXPECT_EQ(failureOf([&] { timeline.begin(360); }), RecordingError::busy().description());
}

TEST(RecordingTimeline, RefusalsLeaveTheTimelineUnchanged) {
    RecordingTimeline timeline;
    EXPECT_EQ(failureOf([&] { timeline.begin(-1); }), "Negative source timestamp.");
    EXPECT_EQ(failureOf([&] { timeline.end(10); }), RecordingError::notRecording().description());
    timeline.begin(100);
    EXPECT_EQ(failureOf([&] { timeline.end(50); }), "Interval ends before it starts.");
    EXPECT_EQ(timeline.activeStart(), 100);
    timeline.end(100);
    EXPECT_EQ(timeline.intervals().size(), 1u);
    EXPECT_EQ(timeline.durationNanoseconds(), 0);
    EXPECT_EQ(timeline.map(100), std::nullopt);

}

TEST(RecordingInterval, JSONHasExactlyItsThreeKeys) {
    const RecordingInterval interval{100, 200, 0};
    const JSONValue json = interval.json();
    EXPECT_EQ(json.objectValue()->count(), 3u);
    EXPECT_EQ(RecordingInterval::fromJSON(json, "interval"), interval);
    EXPECT_THROW(RecordingInterval::fromJSON(JSONValue::object({{"sourceStart", 1}, {"sourceEnd", 2}}), "i"),
                 RecordingError);
}
