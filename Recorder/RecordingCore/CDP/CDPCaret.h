#pragma once
// The text caret of a page's focused field, as the caret page script reports it: a
// rectangle in CSS pixels of the top-level viewport, width 0 in text fields.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>

namespace RecordingCore {

namespace CDPCaret {
// The caret of the script's answer; none unless it was found with finite numbers and a
// positive height. Never throws.
std::optional<CoordinateRect> rect(const CDPJSON& answer);
} // namespace CDPCaret

} // namespace RecordingCore
