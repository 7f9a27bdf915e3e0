#include "Recorder/RecordingCore/RecorderText.h"

#include <memory>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace RecordingCore {

namespace {

// Calls visit(offset) with the UTF-8 offset after each character; stops when it says so.
template <class Visit>
void forEachCharacterEnd(std::string_view text, Visit visit) {
    if (text.empty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<UText, decltype(&utext_close)> textOwner(utext, utext_close);
    UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaksOwner(breaks, ubrk_close);
    if (U_FAILURE(status))
        return;
    ubrk_setUText(breaks, utext, &status);
    if (U_FAILURE(status))
        return;
    ubrk_first(breaks);
    for (int32_t end = ubrk_next(breaks); end != UBRK_DONE; end = ubrk_next(breaks))
        if (!visit(static_cast<std::size_t>(end)))
            return;
}

char32_t scalarAt(std::string_view text, std::size_t& at) {
    UChar32 scalar = 0;
    int32_t offset = static_cast<int32_t>(at);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), scalar);
    at = static_cast<std::size_t>(offset);
    return scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar);
}

} // namespace

bool isWhitespaceOrNewline(char32_t scalar) {
    if (scalar == 0x09 || (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029)
        return true;
    return u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isWhitespaceOrNewline(scalarAt(text, next)))
            break;
        begin = next;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        const bool space = isWhitespaceOrNewline(scalarAt(text, at));
        if (!space)
            end = at;
    }
    return std::string(text.substr(begin, end - begin));
}

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacterEnd(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string characterPrefix(std::string_view text, std::size_t count) {
    if (count == 0)
        return {};
    std::size_t seen = 0;
    std::size_t cut = text.size();
    forEachCharacterEnd(text, [&](std::size_t end) {
        if (++seen < count)
            return true;
        cut = end;
        return false;
    });
    return std::string(text.substr(0, cut));
}

} // namespace RecordingCore
