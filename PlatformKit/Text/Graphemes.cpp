#include "PlatformKit/Text/Graphemes.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace PlatformKit {

namespace {

bool isASCII(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Making a break iterator loads rules; each thread keeps one and points it at new text.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// Calls visit with the byte offset of every cluster boundary after the start, in order,
// until visit returns false. Ill-formed bytes each count as one character.
template <class Visit> void forEachBoundary(std::string_view text, Visit visit) {
    if (text.empty())
        return;
    if (isASCII(text)) {
        // In ASCII every byte is a cluster but a carriage return followed by a line feed.
        for (std::size_t at = 0; at < text.size();) {
            at += (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
            if (!visit(at))
                return;
        }
        return;
    }
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator == nullptr || U_FAILURE(status)) {
        utext_close(utext);
        // Without ICU's rules each byte is its own character: never fewer than a reader sees.
        for (std::size_t at = 1; at <= text.size(); ++at)
            if (!visit(at))
                return;
        return;
    }
    iterator->setText(utext, status);
    iterator->first();
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
        if (!visit(static_cast<std::size_t>(at)))
            break;
    // The iterator keeps its own clone of the UText; ours can go.
    utext_close(utext);
}

} // namespace

std::vector<std::string> graphemes(std::string_view text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    forEachBoundary(text, [&](std::size_t at) {
        result.emplace_back(text.substr(start, at - start));
        start = at;
        return true;
    });
    return result;
}

std::size_t graphemeCount(std::string_view text) {
    std::size_t count = 0;
    forEachBoundary(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (count == 0)
        return {};
    std::size_t end = text.size();
    std::size_t seen = 0;
    forEachBoundary(text, [&](std::size_t at) {
        if (++seen < count)
            return true;
        end = at;
        return false;
    });
    return std::string(text.substr(0, end));
}

std::string uppercasingFirstGrapheme(std::string_view text) {
    const std::string first = graphemePrefix(text, 1);
    icu::UnicodeString upper = icu::UnicodeString::fromUTF8(first);
    upper.toUpper(icu::Locale::getRoot());
    std::string result;
    upper.toUTF8String(result);
    result.append(text.substr(first.size()));
    return result;
}

std::vector<std::size_t> graphemeBoundaries(std::u16string_view text) {
    std::vector<std::size_t> result{0};
    if (text.empty())
        return result;
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator == nullptr || U_FAILURE(status)) {
        utext_close(utext);
        for (std::size_t at = 1; at <= text.size(); ++at)
            result.push_back(at);
        return result;
    }
    iterator->setText(utext, status);
    iterator->first();
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
        result.push_back(static_cast<std::size_t>(at));
    utext_close(utext);
    return result;
}

} // namespace PlatformKit
