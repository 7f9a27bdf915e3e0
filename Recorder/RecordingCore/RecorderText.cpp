#include "Recorder/RecordingCore/RecorderText.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <algorithm>
#include <charconv>

namespace RecordingCore {

bool isWhitespaceOrNewline(char32_t scalar) { return PlatformKit::isWhitespaceOrNewline(scalar); }

std::string trimmed(std::string_view text) { return PlatformKit::trimmingWhitespaceAndNewlines(text); }

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

std::size_t characterCount(std::string_view text) { return PlatformKit::graphemeCount(text); }

std::string characterPrefix(std::string_view text, std::size_t count) { return PlatformKit::graphemePrefix(text, count); }

std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    else if (!digits.empty() && digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::string_view number = text.front() == '+' ? text.substr(1) : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

} // namespace RecordingCore
