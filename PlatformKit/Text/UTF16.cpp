#include "PlatformKit/Text/UTF16.h"

namespace PlatformKit {

char32_t decodeUTF8(std::string_view text, std::size_t& at, bool& wellFormed) {
    const auto byte = static_cast<unsigned char>(text[at]);
    wellFormed = true;
    if (byte < 0x80) {
        ++at;
        return byte;
    }
    // The lead byte fixes the length and the range of the second byte (which keeps out
    // overlong forms, surrogates and scalars above U+10FFFF); later bytes are 80..BF.
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    char32_t scalar;
    if (byte >= 0xC2 && byte <= 0xDF) {
        length = 2;
        scalar = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        length = 3;
        scalar = byte & 0x0F;
        if (byte == 0xE0)
            low = 0xA0;
        else if (byte == 0xED)
            high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        length = 4;
        scalar = byte & 0x07;
        if (byte == 0xF0)
            low = 0x90;
        else if (byte == 0xF4)
            high = 0x8F;
    } else {
        wellFormed = false;
        ++at;
        return 0xFFFD;
    }
    std::size_t i = 1;
    for (; i < length && at + i < text.size(); ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (next < low || next > high)
            break;
        scalar = (scalar << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    at += i;
    if (i < length) {
        wellFormed = false;
        return 0xFFFD;
    }
    return scalar;
}

char32_t decodeUTF8(std::string_view text, std::size_t& at) {
    bool wellFormed;
    return decodeUTF8(text, at, wellFormed);
}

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

namespace {

// UTF-8 bytes order texts by code point; UTF-16 units differ from that only in putting
// the scalars above U+FFFF (lead bytes F0..F4, high surrogates D800..DBFF) before those
// of U+E000..U+FFFF (lead bytes EE, EF). Swapping those two groups of lead bytes gives
// the UTF-16 order from a byte comparison.
inline unsigned utf16Rank(unsigned char byte) {
    if (byte >= 0xF0 && byte <= 0xF4)
        return byte - 2u;
    if (byte == 0xEE || byte == 0xEF)
        return byte + 5u;
    return byte;
}

} // namespace

int compareByUTF16(std::string_view a, std::string_view b) {
    const std::size_t shared = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    while (i < shared && a[i] == b[i])
        ++i;
    if (i == shared)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    const unsigned x = utf16Rank(static_cast<unsigned char>(a[i]));
    const unsigned y = utf16Rank(static_cast<unsigned char>(b[i]));
    return x < y ? -1 : 1;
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
