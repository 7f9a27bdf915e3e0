#pragma once
// The recording request: a file under .production/requests/ that freezes what a scene is
// to show under its input key before it is recorded, behind the planned review gate.
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

class TutorialReviewChecker;

namespace RecordingRequest {

// A scene loaded and checked for a request.
struct Context {
    std::string root; // canonical project folder
    JSONObject tutorial;
    JSONObject scene;
    JSONObject request;
};

struct Prepared {
    std::string requestFile; // absolute
    std::string inputKey;
    std::string sceneId;
    std::string plannedReview; // "not-required", "not-checked", "current" or "retake"
    std::vector<std::string> warnings;
    std::optional<std::string> retakeOf; // project-relative
    // The answer for the agent.
    JSONValue json() const;
};

// The seven fields the input key covers, in order.
const std::vector<std::string>& intentKeys();

// Loads and checks the project and the scene; throws StudioError.
Context context(const std::string& projectPath, const std::string& sceneId);
// The request object of a scene; never fails.
JSONObject request(const JSONObject& tutorial, const JSONObject& scene);
// The first free ".production/requests/<scene>-NNN.json".
std::string defaultOutput(const std::string& root, const std::string& sceneId);
// Runs the review gate and writes a new request file, never over an existing one.
// secondsSince1970 is the preparation time.
Prepared prepare(const std::string& projectPath, const std::string& sceneId, const std::optional<std::string>& output,
                 TutorialReviewChecker* review, double secondsSince1970);
// The project-relative path of an earlier request of the same scene and intent that lets
// the scene be recorded again without a new review.
std::optional<std::string> reviewedRetake(const Context& context, const std::string& reviewStatus);
// "analysis/tutorial-review-planned.json" when a stale planned review saw this intent.
std::optional<std::string> reviewedPlannedIntent(const Context& context, const std::string& reviewStatus);
bool sceneMatchesPlannedReview(const std::string& projectRoot, const std::string& sceneId);

} // namespace RecordingRequest

} // namespace DodedaZid
