#include "DodedaZid/Compiler/FrameRate.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cstdlib>
#include <numeric>
#include <vector>

namespace DodedaZid {

namespace {

constexpr double samplesPerSecond = 48000;

void checkRange(double value, double low, double high, const char* name) {
    if (!(value >= low && value <= high))
        throw StudioError(std::string(name) + " is outside the allowed range (" + jsNumberString(low) + "\u2013" +
                          jsNumberString(high) + ").");
}

} // namespace

FrameRate::FrameRate(std::int64_t numerator, std::int64_t denominator)
    : numerator(numerator), denominator(denominator),
      value(static_cast<double>(numerator) / static_cast<double>(denominator)),
      label(denominator == 1 ? std::to_string(numerator) : std::to_string(numerator) + "/" + std::to_string(denominator)) {}

FrameRate::FrameRate(AsWritten, std::int64_t numerator, std::int64_t denominator, double value, std::string label)
    : numerator(numerator), denominator(denominator), value(value), label(std::move(label)) {}

FrameRate FrameRate::parse(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (true) {
        const auto slash = text.find('/', from);
        pieces.push_back(text.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos)
            break;
        from = slash + 1;
    }
    std::vector<double> numbers;
    for (auto piece : pieces) {
        bool digits = !piece.empty();
        for (char c : piece)
            digits = digits && c >= '0' && c <= '9';
        if (pieces.size() > 2 || !digits)
            throw StudioError("FPS must be an integer or rational frame rate, such as 30 or 30000/1001.");
        numbers.push_back(std::strtod(std::string(piece).c_str(), nullptr));
    }
    const double n = numbers[0];
    const double d = numbers.size() == 2 ? numbers[1] : 1;
    checkRange(n, 1, 240000, "FPS numerator");
    checkRange(d, 1, 10000, "FPS denominator");
    checkRange(n / d, 1, 120, "Frame rate");
    // Both lie within their ranges now, so they are exact small integers.
    const auto whole = [](double x) { return static_cast<std::int64_t>(x); };
    std::int64_t a = whole(n);
    std::int64_t b = whole(d);
    const std::int64_t divisor = std::gcd(a, b);
    return FrameRate(a / divisor, b / divisor);
}

FrameRate FrameRate::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    const std::int64_t numerator = reader.integer("numerator");
    const std::int64_t denominator = reader.integer("denominator");
    const double value = reader.number("value");
    std::string label = reader.string("label");
    return FrameRate(AsWritten{}, numerator, denominator, value, std::move(label));
}

JSONValue FrameRate::json() const {
    JSONObject object;
    object.set("numerator", JSONValue::integer(numerator));
    object.set("denominator", JSONValue::integer(denominator));
    object.set("value", value);
    object.set("label", label);
    return object;
}

std::int64_t FrameRate::sample(std::int64_t frame) const {
    return sample(static_cast<double>(frame));
}

std::int64_t FrameRate::sample(double frame) const {
    const double exact = frame * static_cast<double>(denominator) * samplesPerSecond / static_cast<double>(numerator);
    return MediaMath::roundedCount(exact, "Frame " + jsNumberString(frame) + " has no sample at the frame rate " + label + ".");
}

std::int64_t FrameRate::frames(double seconds) const {
    const std::int64_t count = MediaMath::roundedCount(
        seconds * value, jsNumberString(seconds) + " seconds have no frame count at the frame rate " + label + ".");
    return count < 0 ? 0 : count;
}

double FrameRate::step() const {
    return static_cast<double>(denominator) / static_cast<double>(numerator);
}

} // namespace DodedaZid
