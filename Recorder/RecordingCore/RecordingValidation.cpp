#include "Recorder/RecordingCore/RecordingValidation.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

namespace {

// The shortest text that reads back as the same number, always with a fraction (9.0).
std::string decimalText(double value) {
    std::string text = DodedaZid::jsNumberString(value);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

bool runsDeepChecks(RecordingValidationMode mode) { return mode == RecordingValidationMode::diagnostic; }

FinalFrameComparison FinalFrameComparison::compare(const std::optional<std::vector<std::uint8_t>>& expected,
                                                   const std::vector<std::uint8_t>& actual) {
    FinalFrameComparison comparison;
    if (!expected)
        return comparison;
    if (expected->empty() || expected->size() != actual.size()) {
        comparison.warnings.push_back({"final_frame_comparison_unavailable",
                                       "Retained and decoded final-frame signatures are missing or incompatible. "
                                       "Readable footage is preserved; inspect visually.",
                                       std::nullopt});
        return comparison;
    }
    double sum = 0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        sum += std::abs(static_cast<double>((*expected)[i]) - static_cast<double>(actual[i]));
    const double mean = sum / static_cast<double>(actual.size());
    comparison.matched = mean <= advisoryThreshold;
    comparison.meanDifference = mean;
    if (mean > advisoryThreshold)
        comparison.warnings.push_back(
            {"final_frame_difference",
             "Final-frame mean grayscale difference " + decimalText(mean) + " exceeds the advisory threshold " +
                 decimalText(advisoryThreshold) +
                 ". This does not establish damaged footage. The scene is preserved; inspect visually before "
                 "excluding or retaking it.",
             std::nullopt});
    return comparison;
}

FinalFrameComparison FinalFrameComparison::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    FinalFrameComparison comparison;
    comparison.matched = reader.optionalBool("matched");
    comparison.meanDifference = reader.optionalNumber("meanDifference");
    comparison.maximumMeanDifference = reader.requiredNumber("maximumMeanDifference");
    comparison.warnings = reader.requiredRecords<RecordingWarning>("warnings");
    return comparison;
}

JSONValue FinalFrameComparison::json() const {
    JSONValue::Array list;
    for (const auto& warning : warnings)
        list.push_back(warning.json());
    return RecordWriter()
        .setIfPresent("matched", matched)
        .setIfPresent("meanDifference", meanDifference)
        .set("maximumMeanDifference", maximumMeanDifference)
        .set("warnings", std::move(list));
}

namespace SceneExportSelection {

namespace {

std::string segment(const RecordedScene& scene) {
    return "Segment " + std::to_string(scene.index()) + " (" + scene.label + ")";
}

[[noreturn]] void refuseCaptureFailure(const RecordedScene& scene) {
    throw RecordingError::io(segment(scene) +
                             " has a capture failure. Raw footage is preserved. Inspect/repair it or explicitly "
                             "exclude it; export will not silently shorten the tutorial.");
}

} // namespace

std::vector<RecordedScene> selected(const std::vector<RecordedScene>& scenes) {
    std::vector<RecordedScene> kept;
    for (const RecordedScene& scene : scenes) {
        if (scene.supersededByRewind || scene.excludedByUser == true)
            continue;
        if (!scene.review) {
            if (scene.failure)
                refuseCaptureFailure(scene);
            if (!scene.accepted)
                continue;
        } else if (*scene.review == ReviewDisposition::rejected) {
            continue;
        } else if (*scene.review == ReviewDisposition::captureFailed || scene.failure) {
            refuseCaptureFailure(scene);
        }
        if (!scene.completed && scene.durationNanoseconds != 0)
            throw RecordingError::io(segment(scene) +
                                     " is not finalized. Finish recording before exporting; no scene was silently "
                                     "omitted.");
        if (scene.durationNanoseconds < 0)
            throw RecordingError::invalid("Negative scene duration.");
        if (!scene.completed || scene.durationNanoseconds == 0)
            continue;
        kept.push_back(scene);
    }
    return kept;
}

bool isExplicitlyExcluded(const RecordedScene& scene) {
    return scene.supersededByRewind || scene.excludedByUser == true || scene.review == ReviewDisposition::rejected ||
           (!scene.review && !scene.accepted && !scene.failure);
}

} // namespace SceneExportSelection

} // namespace RecordingCore
