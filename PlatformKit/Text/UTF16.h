#pragma once
// UTF-16 views of UTF-8 text: ECMAScript and the document formats count and order texts
// by UTF-16 code units, so every such count or comparison goes through here.
#include <cstddef>
#include <string>
#include <string_view>

namespace PlatformKit {

// Decodes the scalar that starts at text[at] (at < text.size()) and moves at past it.
// An ill-formed sequence gives U+FFFD and moves past its maximal subpart, so each
// maximal ill-formed subpart gives one replacement, as the Unicode Standard recommends;
// wellFormed says which of the two happened.
char32_t decodeUTF8(std::string_view text, std::size_t& at, bool& wellFormed);
char32_t decodeUTF8(std::string_view text, std::size_t& at);

// Walks a UTF-8 text and yields its UTF-16 code units (a scalar above U+FFFF gives a
// surrogate pair). Each maximal ill-formed subpart gives one U+FFFD.
class UTF16Units {
public:
    explicit UTF16Units(std::string_view text) : text_(text) {}
    bool next(char16_t& unit);

private:
    std::string_view text_;
    std::size_t at_ = 0;
    char16_t pendingLow_ = 0;
};

// The code-unit order of ECMAScript's default sort on texts: lexicographic over UTF-16
// code units, a proper prefix first. Computed on the UTF-8 bytes without decoding; for
// ill-formed text it is still a strict weak order, but not the order of its U+FFFD form.
bool lessByUTF16(std::string_view a, std::string_view b);
int compareByUTF16(std::string_view a, std::string_view b);

// The length of the text in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

std::u16string toUTF16(std::string_view text);
// UTF-8 of UTF-16 code units; a lone surrogate becomes U+FFFD.
std::string fromUTF16(std::u16string_view units);

// Appends the UTF-8 form of one scalar value.
void appendUTF8(std::string& out, char32_t scalar);

} // namespace PlatformKit
