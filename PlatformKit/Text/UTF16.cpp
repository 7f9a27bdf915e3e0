#include "PlatformKit/Text/UTF16.h"

namespace PlatformKit {

namespace {

// Decodes one scalar at text[at]; ill-formed sequences give U+FFFD and advance one byte.
char32_t decodeUTF8(std::string_view text, std::size_t& at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        ++at;
        return byte;
    }
    std::size_t length;
    char32_t scalar;
    char32_t minimum;
    if (byte >= 0xC2 && byte <= 0xDF) {
        length = 2;
        scalar = byte & 0x1F;
        minimum = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        length = 3;
        scalar = byte & 0x0F;
        minimum = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        length = 4;
        scalar = byte & 0x07;
        minimum = 0x10000;
    } else {
        ++at;
        return 0xFFFD;
    }
    if (at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        scalar = (scalar << 6) | (next & 0x3F);
    }
    if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += length;
    return scalar;
}

} // namespace

bool UTF16Units::next(char16_t& unit) {
    if (pendingLow_) {
        unit = pendingLow_;
        pendingLow_ = 0;
        return true;
    }
    if (at_ >= text_.size())
        return false;
    char32_t scalar = decodeUTF8(text_, at_);
    if (scalar >= 0x10000) {
        scalar -= 0x10000;
        unit = static_cast<char16_t>(0xD800 + (scalar >> 10));
        pendingLow_ = static_cast<char16_t>(0xDC00 + (scalar & 0x3FF));
    } else {
        unit = static_cast<char16_t>(scalar);
    }
    return true;
}

int compareByUTF16(std::string_view a, std::string_view b) {
    UTF16Units left(a), right(b);
    for (;;) {
        char16_t x = 0, y = 0;
        const bool hasX = left.next(x);
        const bool hasY = right.next(y);
        if (!hasX || !hasY)
            return hasX ? 1 : (hasY ? -1 : 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
}

bool lessByUTF16(std::string_view a, std::string_view b) { return compareByUTF16(a, b) < 0; }

std::size_t utf16Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();)
        count += decodeUTF8(text, at) >= 0x10000 ? 2 : 1;
    return count;
}

std::u16string toUTF16(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    UTF16Units walk(text);
    char16_t unit;
    while (walk.next(unit))
        units.push_back(unit);
    return units;
}

void appendUTF8(std::string& out, char32_t scalar) {
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

std::string fromUTF16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUTF8(out, 0xFFFD);
        } else {
            appendUTF8(out, unit);
        }
    }
    return out;
}

} // namespace PlatformKit
