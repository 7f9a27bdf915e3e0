#include "DodedaZid/Model/VideoSize.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Model/MusicPreferences.h"
#include "PlatformKit/Defaults/Defaults.h"

namespace DodedaZid {

const OutputSize OutputSize::fullHD{1920, 1080};
const std::array<OutputSize, 5> OutputSize::offered = {
    OutputSize{1920, 1080}, OutputSize{2560, 1440}, OutputSize{2880, 1620}, OutputSize{3200, 1800},
    OutputSize{3840, 2160}};

namespace {

std::optional<std::int64_t> decimalInteger(std::string_view piece) {
    std::string_view digits = piece;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Read with the sign so that the most negative 64-bit value still fits.
    std::string text = negative ? "-" + std::string(digits) : std::string(digits);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<OutputSize> OutputSize::fromText(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    while (start <= lower.size()) {
        std::size_t end = lower.find('x', start);
        if (end == std::string::npos)
            end = lower.size();
        std::string_view piece(lower.data() + start, end - start);
        if (!piece.empty())
            if (auto number = decimalInteger(piece))
                numbers.push_back(*number);
        start = end + 1;
    }
    if (numbers.size() != 2)
        return std::nullopt;
    return OutputSize{numbers[0], numbers[1]};
}

OutputSize OutputSize::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    OutputSize size;
    size.width = reader.integer("width");
    size.height = reader.integer("height");
    return size;
}

JSONValue OutputSize::json() const {
    JSONObject object;
    object.set("width", JSONValue::integer(width));
    object.set("height", JSONValue::integer(height));
    return object;
}

std::string OutputSize::text() const { return std::to_string(width) + "x" + std::to_string(height); }

std::optional<std::string> OutputSize::problem() const {
    if (width < 320 || height < 320)
        return "The video size must be at least 320 pixels on each side.";
    if (width > 7680 || height > 4320)
        return "The video size can be at most 7680 × 4320 pixels.";
    if (width % 2 != 0 || height % 2 != 0)
        return "The video's width and height must be even numbers of pixels.";
    return std::nullopt;
}

namespace VideoSizePreference {

OutputSize read(const PlatformKit::Defaults& defaults) {
    if (auto stored = defaults.value(key))
        if (const std::string* text = stored->stringValue())
            if (auto size = OutputSize::fromText(*text); size && !size->problem())
                return *size;
    return OutputSize::fullHD;
}

OutputSize app() { return read(MusicPreferences::appDefaults(std::nullopt)); }

void write(const OutputSize& size, PlatformKit::Defaults& defaults) { defaults.set(std::string(key), size.text()); }

} // namespace VideoSizePreference

} // namespace DodedaZid
