#include "DodedaZid/JSON/JSNumbers.h"

#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/UTF16.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace DodedaZid {

namespace {

// The shortest round-trip digits of a finite positive double, from the library's
// shortest scientific text ("d.ddde±x"), which has neither leading nor trailing zeros.
struct Digits {
    char digits[20];
    int count = 0;
    int exponent = 0; // n, with x = 0.digits × 10^n
};

Digits shortest(double x) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific).ptr;
    Digits result;
    const char* p = text;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            result.digits[result.count++] = *p;
    int e = 0;
    bool negative = false;
    if (p < end) {
        ++p;
        if (p < end && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        for (; p < end; ++p)
            e = e * 10 + (*p - '0');
    }
    result.exponent = (negative ? -e : e) + 1;
    return result;
}

void appendZeros(std::string& out, int count) {
    if (count > 0)
        out.append(static_cast<std::size_t>(count), '0');
}

void appendInteger(std::string& out, long long value) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// Adds one unit in the last place of a decimal text: "2.4" → "2.5", "0.99" → "1.00",
// "9." → "10", "99.9" → "100.0".
void roundUpDecimal(std::string& text) {
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == '.')
            continue;
        if (text[i] == '9') {
            text[i] = '0';
            continue;
        }
        ++text[i];
        return;
    }
    text.insert(text.begin(), '1');
}

[[noreturn]] void failInteger(double x) {
    throw StudioError("The number " + jsNumberString(x) + " does not fit a 64-bit integer.");
}

std::int64_t requireInt64(double rounded, double original) {
    const auto value = checkedInt64(rounded);
    if (!value)
        failInteger(original);
    return *value;
}

void appendJSString(std::string& out, const JSONValue& value, bool nullIsEmpty) {
    switch (value.kind()) {
    case JSONValue::Kind::null:
        if (!nullIsEmpty)
            out += "null";
        return;
    case JSONValue::Kind::boolean:
        out += *value.boolValue() ? "true" : "false";
        return;
    case JSONValue::Kind::number:
        appendJSNumber(out, *value.numberValue());
        return;
    case JSONValue::Kind::string:
        out += *value.stringValue();
        return;
    case JSONValue::Kind::array: {
        bool first = true;
        for (const auto& element : *value.arrayValue()) {
            if (!first)
                out += ',';
            first = false;
            appendJSString(out, element, true);
        }
        return;
    }
    case JSONValue::Kind::object:
        out += "[object Object]";
        return;
    }
}

} // namespace

void appendJSNumber(std::string& out, double x) {
    if (std::isnan(x)) {
        out += "NaN";
        return;
    }
    if (x == 0) {
        out += '0';
        return;
    }
    if (std::isinf(x)) {
        out += x < 0 ? "-Infinity" : "Infinity";
        return;
    }
    if (x < 0) {
        out += '-';
        x = -x;
    }
    // Whole numbers below 2^53 are their own shortest digits.
    if (x < 9007199254740992.0 && std::trunc(x) == x) {
        appendInteger(out, static_cast<long long>(x));
        return;
    }
    const Digits d = shortest(x);
    const int k = d.count;
    const int n = d.exponent;
    if (k <= n && n <= 21) {
        out.append(d.digits, static_cast<std::size_t>(k));
        appendZeros(out, n - k);
    } else if (0 < n && n <= 21) {
        out.append(d.digits, static_cast<std::size_t>(n));
        out += '.';
        out.append(d.digits + n, static_cast<std::size_t>(k - n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        appendZeros(out, -n);
        out.append(d.digits, static_cast<std::size_t>(k));
    } else {
        out += d.digits[0];
        if (k > 1) {
            out += '.';
            out.append(d.digits + 1, static_cast<std::size_t>(k - 1));
        }
        const int e = n - 1;
        out += 'e';
        out += e < 0 ? '-' : '+';
        appendInteger(out, e < 0 ? -e : e);
    }
}

std::string jsNumberString(double x) {
    std::string out;
    appendJSNumber(out, x);
    return out;
}

ShortestDigits shortestDigits(double x) {
    const Digits d = shortest(x);
    return {std::string(d.digits, static_cast<std::size_t>(d.count)), d.exponent};
}

std::string jsToFixed(double x, int decimals) {
    if (decimals < 0 || decimals > 100)
        throw StudioError("toFixed() digits argument must be between 0 and 100");
    if (std::isnan(x))
        return "NaN";
    if (std::fabs(x) >= 1e21)
        return jsNumberString(x);
    const bool negative = x < 0;
    const double magnitude = std::fabs(x);

    // An exact half between two multiples of 10^-decimals is a double whose lowest set
    // bit is worth 2^-(decimals + 1).
    bool exactHalf = false;
    if (magnitude != 0) {
        const auto bits = std::bit_cast<std::uint64_t>(magnitude);
        const int biased = static_cast<int>(bits >> 52);
        std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
        int power = -1074;
        if (biased != 0) {
            significand |= std::uint64_t{1} << 52;
            power = biased - 1075;
        }
        exactHalf = power + std::countr_zero(significand) == -(decimals + 1);
    }

    char buffer[160];
    const int printed = exactHalf ? decimals + 1 : decimals;
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, printed).ptr;
    std::string text(buffer, end);
    if (exactHalf) {
        text.pop_back(); // the final "5"
        roundUpDecimal(text);
    }
    if (decimals == 0 && !text.empty() && text.back() == '.')
        text.pop_back();
    if (negative)
        text.insert(text.begin(), '-');
    return text;
}

double jsRound(double x) {
    if (!std::isfinite(x))
        return x;
    const double f = std::floor(x);
    const double rounded = x - f >= 0.5 ? f + 1 : f;
    // Values from -0.5 up to -0 round to -0, as ECMAScript's Math.round gives.
    return rounded == 0 && std::signbit(x) ? -0.0 : rounded;
}

std::int64_t jsRoundInt(double x) { return requireInt64(jsRound(x), x); }
std::int64_t jsFloorInt(double x) { return requireInt64(std::floor(x), x); }
std::int64_t jsCeilInt(double x) { return requireInt64(std::ceil(x), x); }

std::optional<std::int64_t> checkedInt64(double x) {
    // -2^63 is a double; 2^63 is the first double above the range.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0) || std::trunc(x) != x)
        return std::nullopt;
    return static_cast<std::int64_t>(x);
}

bool isSafeInteger(double x) {
    return std::isfinite(x) && std::trunc(x) == x && std::fabs(x) <= 9007199254740991.0;
}

std::string jsString(const JSONValue* value) {
    if (!value)
        return "undefined";
    return jsString(*value);
}

std::string jsString(const JSONValue& value) {
    std::string out;
    appendJSString(out, value, false);
    return out;
}

std::size_t jsLength(std::string_view text) { return PlatformKit::utf16Length(text); }

bool jsLess(std::string_view a, std::string_view b) { return PlatformKit::lessByUTF16(a, b); }

std::string jsPrefix(std::string_view text, std::size_t count) {
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = at;
        const std::size_t width = PlatformKit::decodeUTF8(text, next) >= 0x10000 ? 2 : 1;
        if (units + width > count)
            break;
        units += width;
        at = next;
    }
    return std::string(text.substr(0, at));
}

bool isJSWhiteSpace(char32_t c) {
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020:
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::string jsTrimmed(std::string_view text) {
    std::size_t first = text.size();
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        if (!isJSWhiteSpace(PlatformKit::decodeUTF8(text, at))) {
            if (first == text.size())
                first = start;
            last = at;
        }
    }
    if (first == text.size())
        return {};
    return std::string(text.substr(first, last - first));
}

std::size_t jsWordCount(std::string_view text) {
    std::size_t words = 0;
    bool inWord = false;
    for (std::size_t at = 0; at < text.size();) {
        const bool space = isJSWhiteSpace(PlatformKit::decodeUTF8(text, at));
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

} // namespace DodedaZid
