#include "DodedaZid/JSON/JSONWriter.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace DodedaZid {

std::string JSONValue::description() const { return JSONWriter::stringify(*this); }

namespace JSONWriter {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// Bytes that end a run of text copied as it is: what must be escaped, and every
// non-ASCII byte (checked as UTF-8, so that ill-formed bytes never reach the output).
struct EscapeBytes {
    bool stops[256] = {};
    constexpr EscapeBytes(bool slash) {
        for (int b = 0; b < 0x20; ++b)
            stops[b] = true;
        stops[static_cast<unsigned char>('"')] = true;
        stops[static_cast<unsigned char>('\\')] = true;
        stops[static_cast<unsigned char>('/')] = slash;
        for (int b = 0x80; b < 0x100; ++b)
            stops[b] = true;
    }
};
constexpr EscapeBytes plainEscapes(false);
constexpr EscapeBytes slashEscapes(true);

void appendString(std::string& out, std::string_view text, const EscapeBytes& escapes) {
    out += '"';
    std::size_t run = 0;
    std::size_t at = 0;
    const std::size_t size = text.size();
    while (at < size) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (!escapes.stops[byte]) {
            ++at;
            continue;
        }
        if (byte >= 0x80) {
            const std::size_t start = at;
            bool wellFormed;
            PlatformKit::decodeUTF8(text, at, wellFormed);
            if (!wellFormed) {
                out.append(text.data() + run, start - run);
                out += "\xEF\xBF\xBD";
                run = at;
            }
            continue;
        }
        out.append(text.data() + run, at - run);
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: {
            const char escape[6] = {'\\', 'u', '0', '0', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
            out.append(escape, 6);
        }
        }
        ++at;
        run = at;
    }
    out.append(text.data() + run, size - run);
    out += '"';
}

// The one recursive writer behind every form.
struct Writer {
    std::string& out;
    bool sorted;
    std::string_view indent;
    // The platform encoder's form: " : " and blank-line empty containers when indented,
    // "\/" when asked, and no text at all for numbers that are not finite.
    bool encoder = false;
    const EscapeBytes* escapes = &plainEscapes;

    void newLine(int level) {
        out += '\n';
        for (int i = 0; i < level; ++i)
            out += indent;
    }

    void number(double x) {
        if (std::isfinite(x)) {
            appendJSNumber(out, x);
        } else if (encoder) {
            throw StudioError("The number " + jsNumberString(x) + " cannot be encoded as JSON.");
        } else {
            out += "null";
        }
    }

    void empty(char open, char close, int level) {
        out += open;
        if (encoder && !indent.empty()) {
            out += '\n';
            newLine(level);
        }
        out += close;
    }

    void member(const std::string& key, const JSONValue& value, bool first, int level) {
        if (!first)
            out += ',';
        if (!indent.empty())
            newLine(level + 1);
        appendString(out, key, *escapes);
        if (indent.empty())
            out += ':';
        else
            out += encoder ? " : " : ": ";
        write(value, level + 1);
    }

    void write(const JSONValue& value, int level) {
        switch (value.kind()) {
        case JSONValue::Kind::boolean:
            out += *value.boolValue() ? "true" : "false";
            return;
        case JSONValue::Kind::number:
            if (const auto integer = encoder ? value.exactIntegerValue() : std::nullopt) {
                char digits[24];
                const auto written = std::to_chars(digits, digits + sizeof digits, *integer);
                out.append(digits, written.ptr);
                return;
            }
            number(*value.numberValue());
            return;
        case JSONValue::Kind::string:
            appendString(out, *value.stringValue(), *escapes);
            return;
        case JSONValue::Kind::null:
            out += "null";
            return;
        case JSONValue::Kind::array: {
            const auto& elements = *value.arrayValue();
            if (elements.empty())
                return empty('[', ']', level);
            out += '[';
            bool first = true;
            for (const auto& element : elements) {
                if (!first)
                    out += ',';
                first = false;
                if (!indent.empty())
                    newLine(level + 1);
                write(element, level + 1);
            }
            if (!indent.empty())
                newLine(level);
            out += ']';
            return;
        }
        case JSONValue::Kind::object: {
            const auto& object = *value.objectValue();
            if (object.isEmpty())
                return empty('{', '}', level);
            out += '{';
            if (sorted) {
                std::vector<const std::string*> keys;
                keys.reserve(object.count());
                for (const auto& key : object.keys())
                    keys.push_back(&key);
                std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) {
                    return PlatformKit::lessByUTF16(*a, *b);
                });
                bool first = true;
                for (const auto* key : keys) {
                    member(*key, *object.get(*key), first, level);
                    first = false;
                }
            } else {
                bool first = true;
                for (const auto& [key, member_] : object) {
                    member(key, member_, first, level);
                    first = false;
                }
            }
            if (!indent.empty())
                newLine(level);
            out += '}';
            return;
        }
        }
    }
};

constexpr std::string_view twoSpaces = "  ";

std::string form(const JSONValue& value, bool sorted, std::string_view indent) {
    std::string out;
    out.reserve(256);
    Writer{out, sorted, indent}.write(value, 0);
    return out;
}

} // namespace

void write(const JSONValue& value, std::string& into, bool sorted, std::string_view indent, int level) {
    Writer{into, sorted, indent}.write(value, level);
}

void writeString(std::string_view text, std::string& into) { appendString(into, text, plainEscapes); }

std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    writeString(text, out);
    return out;
}

std::string pretty(const JSONValue& value) { return form(value, false, twoSpaces); }
std::string stringify(const JSONValue& value) { return form(value, false, {}); }
std::string canonicalCompact(const JSONValue& value) { return form(value, true, {}); }

std::string canonical(const JSONValue& value) {
    std::string out = form(value, true, twoSpaces);
    out += '\n';
    return out;
}

std::string encode(const JSONValue& value, const EncoderOptions& options) {
    std::string out;
    out.reserve(256);
    Writer writer{out, options.sortedKeys, options.prettyPrinted ? twoSpaces : std::string_view{}};
    writer.encoder = true;
    writer.escapes = options.escapeSlashes ? &slashEscapes : &plainEscapes;
    writer.write(value, 0);
    return out;
}

std::string encoderCompact(const JSONValue& value) { return encode(value, {}); }

std::string encoderPretty(const JSONValue& value) {
    EncoderOptions options;
    options.prettyPrinted = true;
    return encode(value, options);
}

} // namespace JSONWriter

} // namespace DodedaZid
