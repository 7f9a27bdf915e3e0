#include "DodedaZid/JSON/JSONParser.h"

#include "PlatformKit/Text/UTF16.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace DodedaZid::JSONParser {

SyntaxError::SyntaxError(std::int64_t offset, std::string reason)
    : StudioError("Invalid JSON at byte " + std::to_string(offset) + ": " + reason),
      offset_(offset),
      reason_(std::move(reason)) {}

namespace {

// Bytes that end a run of plain string content: the quote, the backslash, the C0
// controls and every non-ASCII byte (checked as UTF-8 on its own path).
struct StringBytes {
    bool stops[256] = {};
    constexpr StringBytes() {
        for (int b = 0; b < 0x20; ++b)
            stops[b] = true;
        stops[static_cast<unsigned char>('"')] = true;
        stops[static_cast<unsigned char>('\\')] = true;
        for (int b = 0x80; b < 0x100; ++b)
            stops[b] = true;
    }
};
constexpr StringBytes stringBytes;

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One open container while its members are read. The parse keeps these on its own
// stack rather than recursing, so the depth limit is the only bound on nesting.
struct Container {
    bool isObject;
    JSONValue::Array elements;
    JSONObject members;
    std::string key;
};

class Parser {
public:
    Parser(std::string_view text, const Dialect& dialect) : text_(text), size_(text.size()), dialect_(dialect) {}

    JSONValue parseDocument() {
        if (dialect_.skipsByteOrderMark && text_.starts_with("\xEF\xBB\xBF"))
            at_ = 3;
        skipWhiteSpace();
        JSONValue value = parseValue();
        skipWhiteSpace();
        if (at_ != size_)
            fail(at_, Fault::trailingContent);
        return value;
    }

private:
    [[noreturn]] void fail(std::size_t offset, Fault fault) const {
        throw SyntaxError(static_cast<std::int64_t>(offset), dialect_.reasons[static_cast<std::size_t>(fault)]);
    }

    bool atEnd() const { return at_ >= size_; }
    JSONObject newObject() const {
        return dialect_.keepsInsertionOrder ? JSONObject::keepingInsertionOrder() : JSONObject{};
    }
    char peek() const { return text_[at_]; }

    void skipWhiteSpace() {
        while (at_ < size_) {
            const char c = text_[at_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++at_;
        }
    }

    JSONValue parseValue() {
        std::vector<Container> open;
        for (;;) {
            // At the first byte of a value that lies inside open.size() containers.
            JSONValue value;
            if (dialect_.scalarsCountForDepth && open.size() > maximumDepth)
                fail(at_, Fault::tooDeep);
            if (atEnd())
                fail(at_, Fault::endOfInput);
            const char c = peek();
            if ((c == '[' || c == '{') && open.size() > maximumDepth)
                fail(at_, Fault::tooDeep);
            if (c == '[') {
                ++at_;
                skipWhiteSpace();
                if (!atEnd() && peek() == ']') {
                    ++at_;
                    value = JSONValue(JSONValue::Array{});
                } else {
                    open.push_back(Container{false, {}, {}, {}});
                    continue;
                }
            } else if (c == '{') {
                ++at_;
                skipWhiteSpace();
                if (!atEnd() && peek() == '}') {
                    ++at_;
                    value = JSONValue(newObject());
                } else {
                    open.push_back(Container{true, {}, newObject(), {}});
                    readKey(open.back().key);
                    continue;
                }
            } else {
                value = parseScalar();
            }

            // Hand the finished value to the containers it closes, innermost first.
            for (;;) {
                if (open.empty())
                    return value;
                Container& container = open.back();
                if (container.isObject) {
                    container.members.set(container.key, std::move(value));
                    skipWhiteSpace();
                    if (atEnd())
                        fail(at_, Fault::unterminatedObject);
                    if (peek() == ',') {
                        ++at_;
                        skipWhiteSpace();
                        readKey(container.key);
                        break;
                    }
                    if (peek() != '}')
                        fail(at_, Fault::expectedObjectSeparator);
                    ++at_;
                    value = JSONValue(std::move(container.members));
                } else {
                    container.elements.push_back(std::move(value));
                    skipWhiteSpace();
                    if (atEnd())
                        fail(at_, Fault::unterminatedArray);
                    if (peek() == ',') {
                        ++at_;
                        skipWhiteSpace();
                        break;
                    }
                    if (peek() != ']')
                        fail(at_, Fault::expectedArraySeparator);
                    ++at_;
                    value = JSONValue(std::move(container.elements));
                }
                open.pop_back();
            }
        }
    }

    // A member's key and its colon; leaves the position on the member's value.
    void readKey(std::string& key) {
        if (atEnd() || peek() != '"')
            fail(at_, Fault::expectedKey);
        key = parseString();
        skipWhiteSpace();
        if (atEnd() || peek() != ':')
            fail(at_, Fault::expectedColon);
        ++at_;
        skipWhiteSpace();
    }

    JSONValue parseScalar() {
        switch (peek()) {
        case '"':
            return JSONValue(parseString());
        case 't':
            literal("true");
            return JSONValue(true);
        case 'f':
            literal("false");
            return JSONValue(false);
        case 'n':
            literal("null");
            return JSONValue(nullptr);
        default:
            return parseNumber();
        }
    }

    void literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word)
            fail(at_, Fault::invalidLiteral);
        at_ += word.size();
    }

    // A number; integer text that fits 64 bits keeps its integer exactly. "-0" stays the
    // double negative zero, which no integer holds.
    JSONValue parseNumber() {
        const std::size_t start = at_;
        const bool negative = peek() == '-';
        if (negative) {
            ++at_;
            if (atEnd())
                fail(at_, Fault::minusAtEnd);
        }
        if (peek() == '0') {
            ++at_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (!atEnd() && isDigit(peek()))
                ++at_;
        } else {
            fail(at_, negative ? Fault::minusWithoutDigit : Fault::unexpectedCharacter);
        }
        const bool integerText = atEnd() || (peek() != '.' && peek() != 'e' && peek() != 'E');
        if (integerText && (dialect_.negativeZeroIsInteger || text_.substr(start, at_ - start) != "-0")) {
            std::int64_t integer = 0;
            const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, integer);
            if (error == std::errc() && end == text_.data() + at_)
                return JSONValue::integer(integer);
        }
        if (!atEnd() && peek() == '.') {
            ++at_;
            if (atEnd() || !isDigit(peek()))
                fail(at_, Fault::badFraction);
            while (!atEnd() && isDigit(peek()))
                ++at_;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++at_;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++at_;
            if (atEnd() || !isDigit(peek()))
                fail(at_, Fault::badExponent);
            while (!atEnd() && isDigit(peek()))
                ++at_;
        }
        const std::string_view number = text_.substr(start, at_ - start);
        double value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc::result_out_of_range) {
            const double beyond = beyondRange(number, negative);
            if (dialect_.refusesInfiniteNumbers && std::isinf(beyond))
                fail(at_, Fault::numberOutOfRange);
            return JSONValue(beyond);
        }
        if (error != std::errc() || end != number.data() + number.size())
            fail(at_, Fault::badNumber);
        return JSONValue(value);
    }

    // A number whose magnitude is beyond the doubles: infinity when its leading digit
    // stands above the decimal point, zero when below (the sign kept either way).
    static double beyondRange(std::string_view number, bool negative) {
        std::size_t i = negative ? 1 : 0;
        long long place = 0; // the power of ten of the first non-zero digit, plus one
        bool seenNonZero = false;
        bool inFraction = false;
        for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
            const char c = number[i];
            if (c == '.') {
                inFraction = true;
            } else if (!seenNonZero) {
                if (c != '0') {
                    seenNonZero = true;
                    if (!inFraction)
                        ++place;
                } else if (inFraction) {
                    --place;
                }
            } else if (!inFraction) {
                ++place;
            }
        }
        long long exponent = 0;
        if (i < number.size()) {
            ++i;
            bool exponentNegative = false;
            if (number[i] == '+' || number[i] == '-')
                exponentNegative = number[i++] == '-';
            for (; i < number.size(); ++i)
                if (exponent < 1'000'000'000)
                    exponent = exponent * 10 + (number[i] - '0');
            if (exponentNegative)
                exponent = -exponent;
        }
        const double magnitude = seenNonZero && place + exponent > 0 ? HUGE_VAL : 0.0;
        return negative ? -magnitude : magnitude;
    }

    std::string parseString() {
        ++at_; // the opening quote
        std::string out;
        std::size_t run = at_;
        char16_t pendingHigh = 0; // a high surrogate escape waiting for its low half

        const auto settlePending = [&] {
            if (pendingHigh) {
                PlatformKit::appendUTF8(out, 0xFFFD);
                pendingHigh = 0;
            }
        };
        const auto flushRun = [&] {
            if (at_ > run) {
                settlePending();
                out.append(text_.data() + run, at_ - run);
            }
        };

        for (;;) {
            while (at_ < size_ && !stringBytes.stops[static_cast<unsigned char>(text_[at_])])
                ++at_;
            if (atEnd())
                fail(size_, Fault::unterminatedString);
            const auto byte = static_cast<unsigned char>(text_[at_]);
            if (byte == '"') {
                flushRun();
                settlePending();
                ++at_;
                return out;
            }
            if (byte >= 0x80) {
                const std::size_t start = at_;
                bool wellFormed;
                PlatformKit::decodeUTF8(text_, at_, wellFormed);
                if (!wellFormed) {
                    const std::size_t after = at_;
                    at_ = start;
                    flushRun();
                    settlePending();
                    PlatformKit::appendUTF8(out, 0xFFFD);
                    at_ = after;
                    run = at_;
                }
                continue;
            }
            if (byte < 0x20)
                fail(at_, Fault::controlCharacter);

            // A backslash.
            flushRun();
            if (at_ + 1 >= size_)
                fail(size_, Fault::unterminatedEscape);
            char16_t unit;
            switch (text_[at_ + 1]) {
            case '"': unit = u'"'; break;
            case '\\': unit = u'\\'; break;
            case '/': unit = u'/'; break;
            case 'b': unit = u'\b'; break;
            case 'f': unit = u'\f'; break;
            case 'n': unit = u'\n'; break;
            case 'r': unit = u'\r'; break;
            case 't': unit = u'\t'; break;
            case 'u': {
                const std::size_t digits = at_ + 2;
                if (size_ - digits < 4)
                    fail(digits, Fault::shortUnicodeEscape);
                unsigned value = 0;
                for (std::size_t i = 0; i < 4; ++i) {
                    const int digit = hexValue(text_[digits + i]);
                    if (digit < 0)
                        fail(dialect_.unicodeFaultAtFirstDigit ? digits
                             : dialect_.unicodeFaultAfterDigit ? digits + i + 1
                                                               : digits + i,
                             Fault::badUnicodeDigit);
                    value = value * 16 + static_cast<unsigned>(digit);
                }
                unit = static_cast<char16_t>(value);
                at_ += 4;
                break;
            }
            default:
                fail(at_ + 2, Fault::invalidEscape);
            }
            at_ += 2;
            run = at_;
            appendUnit(out, pendingHigh, unit);
        }
    }

    // Adds one escaped UTF-16 unit: a pair of escapes makes one scalar, a lone or
    // reversed surrogate becomes U+FFFD.
    static void appendUnit(std::string& out, char16_t& pendingHigh, char16_t unit) {
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (pendingHigh) {
            if (low) {
                PlatformKit::appendUTF8(out, 0x10000 + ((char32_t(pendingHigh) - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
                return;
            }
            PlatformKit::appendUTF8(out, 0xFFFD);
            pendingHigh = 0;
        }
        if (high)
            pendingHigh = unit;
        else if (low)
            PlatformKit::appendUTF8(out, 0xFFFD);
        else if (unit < 0x80)
            out += static_cast<char>(unit);
        else
            PlatformKit::appendUTF8(out, unit);
    }

    std::string_view text_;
    std::size_t size_;
    const Dialect& dialect_;
    std::size_t at_ = 0;
};

} // namespace

const Dialect documentDialect = {
    .reasons = {
        "unexpected trailing content", // trailingContent
        "unexpected end",              // endOfInput
        "unexpected token",            // unexpectedCharacter
        "unexpected token",            // invalidLiteral
        "nesting is too deep",         // tooDeep
        "expected a key",              // expectedKey
        "expected ':'",                // expectedColon
        "unexpected end",              // unterminatedObject
        "expected ',' or '}'",         // expectedObjectSeparator
        "unexpected end",              // unterminatedArray
        "expected ',' or ']'",         // expectedArraySeparator
        "unterminated string",         // unterminatedString
        "control character in string", // controlCharacter
        "unterminated escape",         // unterminatedEscape
        "bad escape",                  // invalidEscape
        "short unicode escape",        // shortUnicodeEscape
        "bad unicode escape",          // badUnicodeDigit
        "bad number",                  // minusAtEnd
        "unexpected token",            // minusWithoutDigit
        "bad fraction",                // badFraction
        "bad exponent",                // badExponent
        "bad number",                  // badNumber
        "number out of range",         // numberOutOfRange (never raised: this dialect reads infinities)
    },
};

JSONValue parse(std::string_view text) { return Parser(text, documentDialect).parseDocument(); }

JSONValue parse(std::string_view text, const Dialect& dialect) { return Parser(text, dialect).parseDocument(); }

JSONValue parse(std::span<const std::uint8_t> bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace DodedaZid::JSONParser
