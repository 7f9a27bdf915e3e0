#pragma once
// How the synthetic pointer travels between two points: eased along the straight line,
// or along a gently bowed curve whose strength is the curvature.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

enum class CursorMotionStyle { organic, straight };
std::string_view toString(CursorMotionStyle);
std::optional<CursorMotionStyle> parseCursorMotionStyle(std::string_view);

class CursorMotionSettings {
public:
    // Organic with curvature 0.35.
    static CursorMotionSettings standard();
    // Straight with curvature 0.
    static CursorMotionSettings straightLine();

    // Throws RecordingError invalid unless the curvature is finite and from 0 to 1.
    CursorMotionSettings(CursorMotionStyle style, double curvature);

    CursorMotionStyle style() const { return style_; }
    double curvature() const { return curvature_; }

    // "style" defaults to organic and "curvature" to 0.35 when missing.
    static CursorMotionSettings fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CursorMotionSettings&) const = default;

private:
    CursorMotionStyle style_;
    double curvature_;
};

// The curvature test shared by the settings, the pacing and its overrides.
bool isValidCurvature(double curvature);
extern const char* const cursorCurvatureMessage;

} // namespace RecordingCore
