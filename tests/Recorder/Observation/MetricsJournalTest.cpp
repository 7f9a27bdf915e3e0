// The take's request timing: the open record, stage sums, the gap between requests, the
// bounded recent list and the performance.jsonl lines with their key order and mode.
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/InspectionMetricsJournal.h"
#include "Recorder/RecordingKit/RecordingClock.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;

namespace {

std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST(MetricsJournal, RequestsAreTimedByStageAndAppendedInKeyOrder) {
    TemporaryFolder take;
    InspectionMetricsJournal journal(take.path());
    journal.addMetricStage("input_execution", RecordingClock::now()); // no open record: lost
    journal.startInspectionMetrics("recording_see");
    const auto first = journal.metricsSnapshot();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->interCallGapNanoseconds, std::nullopt);
    EXPECT_TRUE(first->stageNanoseconds.empty());
    const auto now = RecordingClock::now();
    journal.addMetricStage("input_execution", now - 1000);
    journal.addMetricStage("input_execution", now - 2000);
    journal.addMetricStage("image_encoding", now + 1'000'000'000); // starts after now: 0
    auto record = *journal.metricsSnapshot();
    EXPECT_GE(record.stageNanoseconds.at("input_execution"), 3000);
    EXPECT_EQ(record.stageNanoseconds.at("image_encoding"), 0);
    record.inspectionMode = "overview";
    record.fallbackReason = "orientation";
    record.images.push_back({360, 260, 1234});
    EXPECT_EQ(journal.finishInspectionMetrics(record), std::nullopt);
    EXPECT_EQ(journal.metricsSnapshot(), std::nullopt);

    // A client-usage record between two requests does not shorten the second one's gap.
    const std::string action = "5E0B9E5A-0000-4000-8000-000000000001";
    journal.attachClientUsage(action, ClientUsage::make("model-x", 10, 20, 30),
                              [&](const std::string& id) { return id == action; });
    journal.startInspectionMetrics("recording_act");
    const auto second = *journal.metricsSnapshot();
    ASSERT_TRUE(second.interCallGapNanoseconds);
    EXPECT_EQ(journal.finishInspectionMetrics(second), std::nullopt);

    const auto file = take.path() / "performance.jsonl";
    struct stat facts {};
    ASSERT_EQ(::stat(file.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    const auto written = lines(file);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], "{\"requestID\":\"" + record.requestID() +
                              "\",\"tool\":\"recording_see\",\"stageNanoseconds\":{\"image_encoding\":0,"
                              "\"input_execution\":" +
                              std::to_string(record.stageNanoseconds.at("input_execution")) +
                              "},\"inspectionMode\":\"overview\",\"fallbackReason\":\"orientation\",\"images\":[{"
                              "\"width\":360,\"height\":260,\"encodedBytes\":1234}],\"payloadBytes\":0,"
                              "\"imageDeduplicated\":false}");
    EXPECT_NE(written[1].find("\"tool\":\"client_usage\",\"actionID\":\"" + action + "\""), std::string::npos);
    EXPECT_NE(written[1].find("\"clientUsage\":{\"model\":\"model-x\""), std::string::npos);
    EXPECT_NE(written[2].find("\"interCallGapNanoseconds\":" + std::to_string(*second.interCallGapNanoseconds)),
              std::string::npos);
    EXPECT_EQ(journal.recentMetrics().size(), 3u);
}

TEST(MetricsJournal, KeepsTheLast1024AndTurnsWriteFailuresIntoWarnings) {
    TemporaryFolder take;
    const auto missing = take.path() / "gone";
    InspectionMetricsJournal journal(missing);
    const std::string warning = "Performance journal write failed; action/recording outcomes are unchanged: "
                                "Cannot create performance journal.";
    for (int i = 0; i < 1025; ++i) {
        InspectionMetrics metrics("request-" + std::to_string(i), "recording_see");
        EXPECT_EQ(journal.finishInspectionMetrics(metrics), warning);
    }
    const auto recent = journal.recentMetrics();
    ASSERT_EQ(recent.size(), 1024u);
    EXPECT_EQ(recent.front().requestID(), "request-1");
    EXPECT_EQ(recent.back().requestID(), "request-1024");

    // attachClientUsage throws the warning, closes an open request unwritten, and keeps the
    // record in the recent list; an unknown action is refused first.
    journal.startInspectionMetrics("recording_see");
    try {
        journal.attachClientUsage("a", ClientUsage::make("m", 1, 1, 1), [](const std::string&) { return true; });
        ADD_FAILURE() << "no warning";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::io);
        EXPECT_EQ(error.message(), warning);
    }
    EXPECT_EQ(journal.metricsSnapshot(), std::nullopt);
    EXPECT_EQ(journal.recentMetrics().back().tool(), "client_usage");
    try {
        journal.attachClientUsage("b", ClientUsage::make("m", 1, 1, 1), [](const std::string&) { return false; });
        ADD_FAILURE() << "no refusal";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.message(), "Unknown action ID.");
    }

    // A FIFO in the journal's place is not written to (and never waited on).
    InspectionMetricsJournal fifo(take.path());
    ASSERT_EQ(::mkfifo((take.path() / "performance.jsonl").c_str(), 0600), 0);
    EXPECT_EQ(fifo.finishInspectionMetrics(InspectionMetrics("r", "t")),
              "Performance journal write failed; action/recording outcomes are unchanged: " +
                  RecordingError::io("open performance journal", ENXIO).message());
}

} // namespace
