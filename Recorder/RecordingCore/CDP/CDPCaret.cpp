#include "Recorder/RecordingCore/CDP/CDPCaret.h"

#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

std::optional<CoordinateRect> CDPCaret::rect(const CDPJSON& answer) {
    if (!answer.isObject() || cdpMember(answer, "found").boolValue() != true)
        return std::nullopt;
    std::optional<CoordinateRect> rect;
    try {
        rect = CDPLocateFields::rect(cdpMember(answer, "rect"));
    } catch (const RecordingError&) {
        return std::nullopt;
    }
    if (!rect || !std::isfinite(rect->x) || !std::isfinite(rect->y) || !std::isfinite(rect->width) ||
        !std::isfinite(rect->height) || !(rect->height > 0))
        return std::nullopt;
    return rect;
}

} // namespace RecordingCore
