#include "StudioMedia/Support/PythonJSON.h"

#include "DodedaZid/Capture/PythonCompat.h"
#include "DodedaZid/JSON/JSNumbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace StudioMedia {

namespace PythonJSON {

const DodedaZid::JSONParser::Dialect dialect = {
    .reasons = {
        "trailing characters",         // trailingContent
        "unexpected end",              // endOfInput
        "invalid number",              // unexpectedCharacter: every other byte goes to the number reader
        "invalid literal",             // invalidLiteral
        "nesting too deep",            // tooDeep
        "expected a key",              // expectedKey
        "expected ':'",                // expectedColon
        "unexpected end",              // unterminatedObject
        "expected ',' or '}'",         // expectedObjectSeparator
        "unexpected end",              // unterminatedArray
        "expected ',' or ']'",         // expectedArraySeparator
        "unterminated string",         // unterminatedString
        "control character in string", // controlCharacter
        "unterminated escape",         // unterminatedEscape
        "invalid escape",              // invalidEscape
        "short unicode escape",        // shortUnicodeEscape
        "invalid unicode escape",      // badUnicodeDigit
        "invalid number",              // minusAtEnd
        "invalid number",              // minusWithoutDigit
        "invalid fraction",            // badFraction
        "invalid exponent",            // badExponent
        "invalid number",              // badNumber
        "number out of range",         // numberOutOfRange
    },
    .skipsByteOrderMark = false,
    .scalarsCountForDepth = true,
    .unicodeFaultAtFirstDigit = false,
    .unicodeFaultAfterDigit = true,
    .negativeZeroIsInteger = true,
    .refusesInfiniteNumbers = true,
    .keepsInsertionOrder = true,
};

bool equal(const JSONValue& a, const JSONValue& b) {
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSONValue::Kind::number: {
        const auto i = a.exactIntegerValue();
        const auto j = b.exactIntegerValue();
        if (i || j)
            return i == j;
        const double x = *a.numberValue();
        const double y = *b.numberValue();
        return x == y || std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    }
    case JSONValue::Kind::array: {
        const auto& x = *a.arrayValue();
        const auto& y = *b.arrayValue();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const auto& u, const auto& v) {
                   return equal(u, v);
               });
    }
    case JSONValue::Kind::object: {
        const auto& x = *a.objectValue();
        const auto& y = *b.objectValue();
        if (x.count() != y.count())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if ((*i).first != (*j).first || !equal((*i).second, (*j).second))
                return false;
        return true;
    }
    default:
        return a == b; // booleans, texts, null
    }
}

JSONValue parse(std::string_view text) { return DodedaZid::JSONParser::parse(text, dialect); }

JSONValue parse(std::span<const std::uint8_t> bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

void newLine(std::string& into, int spaces) {
    into += '\n';
    into.append(static_cast<std::size_t>(spaces), ' ');
}

void appendQuoted(std::string_view text, std::string& into) {
    static constexpr char hex[] = "0123456789abcdef";
    into += '"';
    for (const char c : text) {
        switch (c) {
        case '"': into += "\\\""; break;
        case '\\': into += "\\\\"; break;
        case '\b': into += "\\b"; break;
        case '\t': into += "\\t"; break;
        case '\n': into += "\\n"; break;
        case '\f': into += "\\f"; break;
        case '\r': into += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                into += "\\u00";
                into += hex[static_cast<unsigned char>(c) >> 4];
                into += hex[static_cast<unsigned char>(c) & 0xF];
            } else {
                into += c;
            }
        }
    }
    into += '"';
}

} // namespace

void write(const JSONValue& value, std::string& into, int level, int indent) {
    using Kind = JSONValue::Kind;
    switch (value.kind()) {
    case Kind::boolean:
        into += *value.boolValue() ? "true" : "false";
        return;
    case Kind::null:
        into += "null";
        return;
    case Kind::number:
        if (const auto integer = value.exactIntegerValue())
            into += std::to_string(*integer);
        else
            into += PythonFloat::repr(*value.numberValue());
        return;
    case Kind::string:
        appendQuoted(*value.stringValue(), into);
        return;
    case Kind::array: {
        const auto& elements = *value.arrayValue();
        if (elements.empty()) {
            into += "[]";
            return;
        }
        into += '[';
        bool first = true;
        for (const auto& element : elements) {
            if (!first)
                into += ',';
            first = false;
            newLine(into, indent * (level + 1));
            write(element, into, level + 1, indent);
        }
        newLine(into, indent * level);
        into += ']';
        return;
    }
    case Kind::object: {
        const auto& members = *value.objectValue();
        if (members.isEmpty()) {
            into += "{}";
            return;
        }
        into += '{';
        bool first = true;
        for (const auto& member : members) {
            if (!first)
                into += ',';
            first = false;
            newLine(into, indent * (level + 1));
            appendQuoted(member.first, into);
            into += ": ";
            write(member.second, into, level + 1, indent);
        }
        newLine(into, indent * level);
        into += '}';
        return;
    }
    }
}

std::string dumps(const JSONValue& value, int indent) {
    std::string text;
    write(value, text, 0, indent < 0 ? 0 : indent);
    return text;
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(text, out);
    return out;
}

} // namespace PythonJSON

namespace PythonFloat {

Digits shortestDigits(double x) {
    const auto shortest = DodedaZid::shortestDigits(std::fabs(x));
    return Digits{std::signbit(x), shortest.digits, shortest.exponent};
}

std::string repr(double x) {
    if (x == 0)
        return std::signbit(x) ? "-0.0" : "0.0";
    if (!std::isfinite(x))
        return std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity"); // Python's json text
    return DodedaZid::PythonCompat::floatRepr(x);
}

namespace {

// snprintf into 512 bytes keeps at most 511.
constexpr std::size_t cBufferLimit = 511;

std::string formatWith(char conversion, int precision, double x) {
    if (precision < 0)
        precision = 6; // C: a negative precision counts as none given
    // Past these precisions a double's text only grows by zeros, and the text is cut at
    // 511 bytes anyway: the exact value of a double has at most 767 significant digits.
    std::array<char, 2048> buffer;
    std::to_chars_result result;
    std::size_t zeros = 0; // fraction zeros beyond what was printed
    switch (conversion) {
    case 'f':
    case 'e': {
        const int cap = 600;
        if (precision > cap && std::isfinite(x)) {
            zeros = static_cast<std::size_t>(precision - cap);
            precision = cap;
        }
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                               conversion == 'f' ? std::chars_format::fixed : std::chars_format::scientific,
                               precision);
        break;
    }
    default:
        // %g drops trailing zeros, so nothing is lost by capping the precision.
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::general,
                               std::min(precision, 800));
        break;
    }
    if (result.ec != std::errc())
        return {};
    std::string text(buffer.data(), result.ptr);
    if (zeros) {
        // The zeros belong before an exponent ('e') or at the end ('f').
        const auto at = conversion == 'e' ? text.find('e') : std::string::npos;
        const std::size_t room = cBufferLimit + 1;
        text.insert(at == std::string::npos ? text.size() : at, std::min(zeros, room), '0');
    }
    if (text.size() > cBufferLimit)
        text.resize(cBufferLimit);
    return text;
}

// "%.<digits><conv>" or "%.*<conv>": the conversion and the written precision (-1 for '*').
bool readFormat(std::string_view format, char& conversion, int& precision) {
    if (format.size() < 4 || format.substr(0, 2) != "%.")
        return false;
    conversion = format.back();
    if (conversion != 'f' && conversion != 'e' && conversion != 'g')
        return false;
    const auto middle = format.substr(2, format.size() - 3);
    if (middle == "*") {
        precision = -1;
        return true;
    }
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + middle.size(), precision);
    return error == std::errc() && end == middle.data() + middle.size() && precision >= 0 && precision <= 100000;
}

} // namespace

std::string cFormat(std::string_view format, double x) {
    char conversion = 0;
    int precision = 0;
    if (!readFormat(format, conversion, precision) || precision < 0)
        return {};
    return formatWith(conversion, precision, x);
}

std::string cFormat(std::string_view format, std::int32_t precision, double x) {
    char conversion = 0;
    int written = 0;
    if (!readFormat(format, conversion, written) || written >= 0)
        return {};
    return formatWith(conversion, precision, x);
}

double round(double x, int decimals) {
    if (!std::isfinite(x))
        return x;
    const std::string text = cFormat("%.*f", decimals, x);
    double back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    if (error != std::errc() || end != text.data() + text.size())
        return x;
    return back;
}

} // namespace PythonFloat

namespace PythonString {

std::string strip(std::string_view text) { return DodedaZid::PythonCompat::strip(text); }

std::string prefix(const std::string& text, std::size_t count) { return DodedaZid::PythonCompat::prefix(text, count); }

} // namespace PythonString

} // namespace StudioMedia
