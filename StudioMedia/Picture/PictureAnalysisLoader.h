#pragma once
// How the studio's readers take a take's picture analysis: the sidecar beside the take's
// movie is read within a size limit, checked field by field, matched against the recording
// the caller holds, and handed back as one list of non-overlapping reading, wait and static
// spans. Every outcome is a value; nothing is thrown.
#include "StudioMedia/Picture/PictureSpans.h"
#include "StudioMedia/Support/PythonJSON.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace StudioMedia {

struct AnalysisSpan {
    enum class Kind { reading, wait, staticSpan }; // priority order; words "reading", "wait", "static"
    double start = 0;
    double end = 0;
    Kind kind = Kind::staticSpan;
    bool operator==(const AnalysisSpan&) const = default;
};
std::string_view toString(AnalysisSpan::Kind kind);
std::optional<AnalysisSpan::Kind> parseAnalysisSpanKind(std::string_view word);

struct SpanCounts {
    std::int64_t staticCount = 0;
    std::int64_t waitCount = 0;
    std::int64_t readingCount = 0;
    bool operator==(const SpanCounts&) const = default;
};

struct PictureAnalysisLoad {
    enum class Status { missing, invalid, mismatch, current };
    Status status = Status::missing;
    std::optional<std::string> path;
    std::optional<std::string> sha256;
    std::optional<std::string> message;
    std::optional<double> durationSeconds;
    std::vector<AnalysisSpan> spans;
    std::optional<SpanCounts> counts;
    bool operator==(const PictureAnalysisLoad&) const = default;
};
std::string_view toString(PictureAnalysisLoad::Status status);
std::optional<PictureAnalysisLoad::Status> parsePictureAnalysisLoadStatus(std::string_view word);

class PictureAnalysisValidationError : public std::runtime_error {
public:
    explicit PictureAnalysisValidationError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

namespace PictureAnalysisLoader {

struct Checked {
    double size = 0;
    std::string sampledSha256;
    double durationSeconds = 0;
    std::vector<TimeSpan> staticSpans, waitSpans, readingSpans;
};

// The largest sidecar read.
inline constexpr std::uint64_t largestSidecar = 8'388'608;

PictureAnalysisLoad load(const std::filesystem::path& projectRoot, const std::string& takePath,
                         std::optional<std::int64_t> sourceSize, const std::optional<std::string>& sourceSampledSha256,
                         std::optional<double> sourceDurationSeconds);

// Throws PictureAnalysisValidationError.
Checked validate(const JSONValue& document, const std::string& takePath);

// The spans of one list of the sidecar, ends clipped to the duration. Throws
// PictureAnalysisValidationError.
std::vector<TimeSpan> spans(const JSONValue* value, std::string_view key, double duration,
                            const std::function<bool(const JSONValue&)>& extra = nullptr);

// Reading over wait over static: spans of one kind merged, those of lower kinds cut away
// where a higher kind has claimed the time, all ordered by start.
std::vector<AnalysisSpan> normalizeSpans(const std::vector<TimeSpan>& reading, const std::vector<TimeSpan>& wait,
                                         const std::vector<TimeSpan>& statics, double minSeconds);

} // namespace PictureAnalysisLoader

namespace StudioPath {
// A project-relative path that can name no other place: no URL, absolute path, traversal,
// empty part, or part ending in a dot or a space.
bool isSafe(std::string_view path);
} // namespace StudioPath

} // namespace StudioMedia
