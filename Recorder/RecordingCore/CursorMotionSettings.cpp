#include "Recorder/RecordingCore/CursorMotionSettings.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <array>
#include <cmath>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 2> styleWords = {"organic", "straight"};
constexpr double standardCurvature = 0.35;
} // namespace

const char* const cursorCurvatureMessage = "Cursor curvature must be a finite number from 0 to 1.";

std::string_view toString(CursorMotionStyle style) { return styleWords[static_cast<std::size_t>(style)]; }

std::optional<CursorMotionStyle> parseCursorMotionStyle(std::string_view word) {
    return caseOfWord<CursorMotionStyle>(styleWords, word);
}

bool isValidCurvature(double curvature) { return std::isfinite(curvature) && curvature >= 0 && curvature <= 1; }

CursorMotionSettings CursorMotionSettings::standard() { return {CursorMotionStyle::organic, standardCurvature}; }

CursorMotionSettings CursorMotionSettings::straightLine() { return {CursorMotionStyle::straight, 0}; }

CursorMotionSettings::CursorMotionSettings(CursorMotionStyle style, double curvature)
    : style_(style), curvature_(curvature) {
    if (!isValidCurvature(curvature))
        throw RecordingError::invalid(cursorCurvatureMessage);
}

CursorMotionSettings CursorMotionSettings::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    const auto style = reader.optionalWord<CursorMotionStyle>("style", parseCursorMotionStyle);
    const auto curvature = reader.optionalNumber("curvature");
    return {style.value_or(CursorMotionStyle::organic), curvature.value_or(standardCurvature)};
}

JSONValue CursorMotionSettings::json() const {
    return RecordWriter().set("style", toString(style_)).set("curvature", curvature_);
}

} // namespace RecordingCore
