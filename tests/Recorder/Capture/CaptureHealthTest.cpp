#include "Recorder/RecordingCore/CaptureHealth.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using Status = CaptureFrameStatus;

constexpr std::int64_t second = 1000000000;
constexpr std::int64_t silence = 5 * second;

TEST(CaptureHealth, ANewRecordIsNeverLive) {
    const CaptureHealth health("stream-1");
    for (const std::int64_t now : {std::int64_t{0}, second, 1000 * second})
        EXPECT_FALSE(health.isLive(now, silence));
    EXPECT_EQ(health.json().description(), R"({"streamGeneration":"stream-1","geometryGeneration":0,"latestStatus":"started"})");
    EXPECT_FALSE(CaptureHealth::provesApplicationCompletion);
}

TEST(CaptureHealth, LiveWhileCallbacksKeepComingAfterAFrame) {
    CaptureHealth health("stream-1");
    const std::int64_t t = 100 * second;
    health.received(Status::complete, t, 42);
    EXPECT_TRUE(health.isLive(t, silence));
    EXPECT_TRUE(health.isLive(t + silence, silence));
    EXPECT_FALSE(health.isLive(t + silence + 1, silence));
    EXPECT_FALSE(health.isLive(t - 1, silence)) << "a callback later than the time asked about";

    // Idle callbacks on an unchanged screen keep it live; the complete frame may be old.
    health.received(Status::idle, t + 4 * second, std::nullopt);
    health.received(Status::idle, t + 8 * second, std::nullopt);
    EXPECT_TRUE(health.isLive(t + 12 * second, silence));
    EXPECT_EQ(health.lastCompleteFrameAt, t);
    EXPECT_EQ(health.originalPresentationTime, 42);

    for (const Status status : {Status::blank, Status::started, Status::suspended, Status::stopped, Status::unknown}) {
        CaptureHealth copy = health;
        copy.received(status, t + 9 * second, std::nullopt);
        EXPECT_FALSE(copy.isLive(t + 9 * second, silence)) << toString(status);
    }

    health.failed("The capture stream stopped.");
    health.received(Status::complete, t + 10 * second, 50);
    EXPECT_FALSE(health.isLive(t + 10 * second, silence)) << "a failure is final";
}

TEST(CaptureHealth, ACompleteCallbackWithoutPresentationTimeIsNoFrame) {
    CaptureHealth health("stream-2");
    health.received(Status::complete, second, std::nullopt);
    EXPECT_EQ(health.latestStatus, Status::complete);
    EXPECT_EQ(health.lastCallbackAt, second);
    EXPECT_EQ(health.lastCompleteFrameAt, std::nullopt);
    EXPECT_FALSE(health.isLive(second, silence));
}

TEST(CaptureHealth, JSONCarriesEverySetField) {
    CaptureHealth health("5E0C2A4B-0000-4000-8000-000000000001");
    health.geometryGeneration = 3;
    health.received(Status::complete, 7 * second, 123);
    health.observed(8 * second, 9007199254740991ull);
    health.failed("gone");
    const std::string text = health.json().description();
    EXPECT_EQ(text, R"({"streamGeneration":"5E0C2A4B-0000-4000-8000-000000000001","geometryGeneration":3,)"
                    R"("latestStatus":"complete","lastCallbackAt":7000000000,"lastCompleteFrameAt":7000000000,)"
                    R"("originalPresentationTime":123,"observationCapturedAt":8000000000,)"
                    R"("observationInputRevision":9007199254740991,"failure":"gone"})");
    const CaptureHealth back = CaptureHealth::fromJSON(DodedaZid::JSONParser::parse(
        R"({"streamGeneration":"s","geometryGeneration":1,"latestStatus":"idle","observationInputRevision":9})"), "health");
    EXPECT_EQ(back.latestStatus, Status::idle);
    EXPECT_EQ(back.observationInputRevision, 9u);
    EXPECT_THAT([] { CaptureHealth::fromJSON(DodedaZid::JSONParser::parse(R"({"streamGeneration":"s","latestStatus":"idle"})"), "health"); },
                testing::ThrowsMessage<RecordingError>(testing::StrEq("health.geometryGeneration: is required.")));
    EXPECT_THAT([] { CaptureHealth::fromJSON(DodedaZid::JSONParser::parse(R"({"streamGeneration":"s","geometryGeneration":0,"latestStatus":"paused"})"), "health"); },
                testing::ThrowsMessage<RecordingError>(testing::StrEq(R"(health.latestStatus: "paused" is not one of its words.)")));
}

} // namespace
