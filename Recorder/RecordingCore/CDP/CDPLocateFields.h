#pragma once
// Bounded readers of single fields of the answers that page scripts give: rectangles,
// points, counts, reason words and texts. A missing field and JSON null read as absent;
// every refusal is a RecordingError invalid with one of a few fixed messages.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

namespace CDPLocateFields {

inline constexpr std::array<std::string_view, 10> reasons = {
    "not-found", "ambiguous", "hidden", "clipped", "occluded", "covered", "no-page", "no-surface", "invalid-selector",
    "external-window"};

// "x", "y", "width", "height": finite numbers of magnitude at most 1,000,000, the size not negative.
std::optional<CoordinateRect> rect(const CDPJSON& value);
// "x", "y": finite numbers of magnitude at most 1,000,000.
std::optional<CursorPoint> point(const CDPJSON& value);
// A whole number from 0 to 1,000,000.
std::optional<std::int64_t> count(const CDPJSON& value);
// 1 to 32 lower-case ASCII letters and "-".
std::optional<std::string> reason(const CDPJSON& value);
// A string without control characters, trimmed of space separators, at most limit
// characters; anything else is absent. Never throws.
std::optional<std::string> text(const CDPJSON& value, std::int64_t limit);

} // namespace CDPLocateFields

// The text with every scalar below U+0020 and U+007F removed.
std::string removingControlCharacters(std::string_view text);
// Whether a scalar is a space separator (general category Zs).
bool isSpaceSeparator(char32_t scalar);
// The text without space separators (and, when asked, tabs) at either end.
std::string trimmingSpaceSeparators(std::string_view text, bool tabs = false);

} // namespace RecordingCore
