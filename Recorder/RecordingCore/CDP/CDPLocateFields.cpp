#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"

#include "PlatformKit/Text/UTF16.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace RecordingCore {

namespace {

constexpr double geometryLimit = 1'000'000;

[[noreturn]] void refuse(const char* message) { throw RecordingError::invalid(message); }

std::optional<double> coordinate(const CDPJSON& object, std::string_view key) {
    const auto number = cdpMember(object, key).numberValue();
    if (!number || !std::isfinite(*number) || std::fabs(*number) > geometryLimit)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<CoordinateRect> CDPLocateFields::rect(const CDPJSON& value) {
    if (value.isNull())
        return std::nullopt;
    if (!value.isObject())
        refuse("DOM locate rectangle must be an object.");
    const auto x = coordinate(value, "x"), y = coordinate(value, "y");
    const auto width = coordinate(value, "width"), height = coordinate(value, "height");
    if (!x || !y || !width || !height)
        refuse("DOM locate returned invalid geometry.");
    if (*width < 0 || *height < 0)
        refuse("DOM locate rectangle has negative size.");
    return CoordinateRect{*x, *y, *width, *height};
}

std::optional<CursorPoint> CDPLocateFields::point(const CDPJSON& value) {
    if (value.isNull())
        return std::nullopt;
    const auto x = coordinate(value, "x"), y = coordinate(value, "y");
    if (!value.isObject() || !x || !y)
        refuse("DOM locate returned invalid geometry.");
    return CursorPoint{*x, *y};
}

std::optional<std::int64_t> CDPLocateFields::count(const CDPJSON& value) {
    if (value.isNull())
        return std::nullopt;
    if (!isWholeNumberWithin(value, 0, 1'000'000))
        refuse("DOM locate returned an invalid count/index.");
    return static_cast<std::int64_t>(*value.numberValue());
}

std::optional<std::string> CDPLocateFields::reason(const CDPJSON& value) {
    if (value.isNull())
        return std::nullopt;
    const std::string* text = value.stringValue();
    if (!text)
        refuse("DOM locate reason must be a string.");
    if (std::find(reasons.begin(), reasons.end(), *text) != reasons.end())
        return *text;
    if (text->empty() || text->size() > 32 ||
        !std::all_of(text->begin(), text->end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }))
        refuse("DOM locate returned an invalid reason.");
    return *text;
}

std::optional<std::string> CDPLocateFields::text(const CDPJSON& value, std::int64_t limit) {
    const std::string* raw = value.stringValue();
    if (!raw || limit < 0)
        return std::nullopt;
    const std::string cleaned = removingControlCharacters(*raw);
    // Keeps the first 2 x limit scalars before trimming, so a huge text costs little.
    std::size_t at = 0;
    for (std::int64_t scalars = 0; at < cleaned.size() && scalars < 2 * limit; ++scalars)
        PlatformKit::decodeUTF8(cleaned, at);
    const std::string trimmedText = trimmingSpaceSeparators(std::string_view(cleaned).substr(0, at));
    if (trimmedText.empty())
        return std::nullopt;
    return characterPrefix(trimmedText, static_cast<std::size_t>(limit));
}

std::string removingControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!(static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
            out += c;
    return out;
}

bool isSpaceSeparator(char32_t scalar) { return u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR; }

std::string trimmingSpaceSeparators(std::string_view text, bool tabs) {
    const auto trims = [tabs](char32_t scalar) { return isSpaceSeparator(scalar) || (tabs && scalar == U'\t'); };
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!trims(PlatformKit::decodeUTF8(text, next)))
            break;
        begin = next;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        const bool trimmable = trims(PlatformKit::decodeUTF8(text, at));
        if (!trimmable)
            end = at;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace RecordingCore
