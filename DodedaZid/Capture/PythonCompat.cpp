#include "DodedaZid/Capture/PythonCompat.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/UTF16.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace DodedaZid::PythonCompat {

namespace {

bool isStripSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

} // namespace

bool truthy(const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::boolean: return *value.boolValue();
    case JSONValue::Kind::number: return *value.numberValue() != 0; // NaN != 0 holds
    case JSONValue::Kind::string: return !value.stringValue()->empty();
    case JSONValue::Kind::array: return !value.arrayValue()->empty();
    case JSONValue::Kind::object: return !value.objectValue()->isEmpty();
    case JSONValue::Kind::null: return false;
    }
    return false;
}

std::string prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n)
        PlatformKit::decodeUTF8(text, at);
    return std::string(text.substr(0, at));
}

std::string strip(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isStripSpace(PlatformKit::decodeUTF8(text, next)))
            break;
        begin = next;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        if (!isStripSpace(PlatformKit::decodeUTF8(text, at)))
            end = at;
    }
    return std::string(text.substr(begin, end - begin));
}

bool less(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = PlatformKit::decodeUTF8(a, i);
        const char32_t y = PlatformKit::decodeUTF8(b, j);
        if (x != y)
            return x < y;
    }
    return i >= a.size() && j < b.size();
}

std::string floatRepr(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";
    if (value < 0)
        return "-" + floatRepr(-value);
    const ShortestDigits shortest = shortestDigits(value);
    const std::string& digits = shortest.digits;
    const int k = static_cast<int>(digits.size());
    const int n = shortest.exponent;
    if (n >= -3 && n <= 16) {
        if (n <= 0)
            return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
        if (n >= k)
            return digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
        return digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    }
    const int e = n - 1;
    std::string text = digits.substr(0, 1);
    if (k > 1)
        text += "." + digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    return text + exponent;
}

double round(double value) { return std::nearbyint(value); }

bool isIdentifier(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || text.size() > 80 || !letter(text[0]))
        return false;
    for (const char c : text.substr(1))
        if (!letter(c) && !digit(c) && c != '-' && c != '_')
            return false;
    return true;
}

std::string isoNow(double secondsSince1970) {
    const double t = std::isfinite(secondsSince1970) ? secondsSince1970 : 0;
    const double whole = std::floor(t);
    std::tm fields{};
    const auto seconds = static_cast<std::time_t>(whole);
    if (!gmtime_r(&seconds, &fields))
        return isoNow(0);
    char text[96];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", fields.tm_year + 1900,
                               fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    const auto micro = static_cast<long>((t - whole) * 1'000'000);
    if (micro >= 1)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%06ld", micro);
    return std::string(text, static_cast<std::size_t>(length)) + "+00:00";
}

} // namespace DodedaZid::PythonCompat
