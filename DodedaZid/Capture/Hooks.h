#pragma once
// The hooks through which the process driving a take import plugs in picture analysis, and
// the one through which request preparation asks about the planned tutorial review.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace DodedaZid {

class TakePresenceReader;

// What a picture analyser did for one take movie.
struct PictureAnalysisOutcome {
    enum class Kind { written, failed, current };
    Kind kind = Kind::current;
    // With written: the counts of static, wait and reading spans found.
    std::int64_t staticSpans = 0;
    std::int64_t waitSpans = 0;
    std::int64_t readingSpans = 0;
    // With failed: why.
    std::string message;

    static PictureAnalysisOutcome written(std::int64_t staticSpans, std::int64_t waitSpans, std::int64_t readingSpans) {
        return {Kind::written, staticSpans, waitSpans, readingSpans, {}};
    }
    static PictureAnalysisOutcome failed(std::string message) { return {Kind::failed, 0, 0, 0, std::move(message)}; }
    static PictureAnalysisOutcome current() { return {}; }
    bool operator==(const PictureAnalysisOutcome&) const = default;
};

// Makes sure a take movie has a current picture analysis sidecar. The engine library has
// none of its own: the process that runs an import supplies it.
class TakePictureAnalyzer {
public:
    virtual ~TakePictureAnalyzer() = default;
    // root: the project folder; takePath: the movie's project-relative path; activity: the
    // bytes of the take's activity.json.
    virtual PictureAnalysisOutcome ensureAnalysis(const std::string& root, const std::string& takePath,
                                                  std::span<const std::uint8_t> activity) = 0;
    // The reader of when a take's clicked controls are on screen, when the analyser offers one.
    virtual TakePresenceReader* presenceReader() { return nullptr; }
};

namespace PictureAnalysisStep {

inline constexpr std::string_view suffix = ".picture-analysis.json";

// Runs the analyser for one imported take and reports what happened as the import's
// "pictureAnalysis"; without an analyser the analysis is "pending". Never throws: an
// analyser that throws reports "failed" with its message.
JSONObject ensure(const std::string& root, const std::string& takePath, std::span<const std::uint8_t> activity,
                  TakePictureAnalyzer* analyzer);

} // namespace PictureAnalysisStep

// Answers the status word of the saved tutorial review of a phase ("current",
// "needs-repair", "stale", "missing" or "unavailable"); may throw.
class TutorialReviewChecker {
public:
    virtual ~TutorialReviewChecker() = default;
    virtual std::string reviewStatus(const std::string& projectRoot, const std::string& phase) = 0;
};

} // namespace DodedaZid
