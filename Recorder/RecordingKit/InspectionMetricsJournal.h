#pragma once
// The timing of the agent's requests during a take: one open record for the request in
// progress, to which its operations add stage times; finished records kept in memory (the
// last 1024) and appended, one JSON line each, to the take's performance.jsonl. A journal
// that cannot be written costs a warning, never the action or the take. The recording
// session owns one and answers its metrics requests through it.
#include "Recorder/RecordingCore/InspectionMetrics.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

class InspectionMetricsJournal {
public:
    static constexpr std::size_t recentLimit = 1024;
    static constexpr const char* fileName = "performance.jsonl";
    static constexpr const char* clientUsageTool = "client_usage";

    // The journal lies directly in the take folder.
    explicit InspectionMetricsJournal(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // Opens a new record for a request; an open one is dropped unwritten.
    void startInspectionMetrics(const std::string& tool);
    // Adds max(0, now - started) nanoseconds to a stage of the open record; nothing
    // without one.
    void addMetricStage(const std::string& stage, std::int64_t started);
    std::optional<RecordingCore::InspectionMetrics> metricsSnapshot() const { return open_; }
    // Closes the request with the caller's final record: kept in the recent list and
    // appended to the journal. Returns the warning when the line could not be written.
    std::optional<std::string> finishInspectionMetrics(const RecordingCore::InspectionMetrics& metrics);
    std::vector<RecordingCore::InspectionMetrics> recentMetrics() const { return {recent_.begin(), recent_.end()}; }
    // Records the agent's own usage for a recorded action. Throws RecordingError invalid
    // "Unknown action ID." when no recorded action has the id, and io with the journal's
    // warning when the line cannot be written.
    void attachClientUsage(const std::string& actionID, const RecordingCore::ClientUsage& usage,
                           const std::function<bool(const std::string&)>& isRecordedAction);

    std::optional<std::int64_t> lastInspectionRequestEnd() const { return lastEnd_; }

private:
    void append(const RecordingCore::InspectionMetrics& metrics) const;

    std::filesystem::path directory_;
    std::optional<RecordingCore::InspectionMetrics> open_;
    std::deque<RecordingCore::InspectionMetrics> recent_;
    std::optional<std::int64_t> lastEnd_;
};

} // namespace RecordingKit
