#include "DodedaZid/Model/NarrationText.h"

#include "PlatformKit/Text/CanonicalSearch.h"
#include "PlatformKit/Text/UTF16.h"

#include <optional>

namespace DodedaZid::NarrationText {

namespace {

using Units = std::u16string_view;

constexpr std::size_t problemWindow = 40;
constexpr std::size_t longestLanguage = 16;

const char* const nestedMark =
    "A language mark starts inside another one; close the first with </voice> before the next <voice lang=\"\u2026\">.";
const char* const strayClosingMark = "A </voice> has no <voice lang=\"\u2026\"> before it, so it would be spoken.";
const char* const unclosedMark = "A language mark is not closed; end it with </voice>.";
const char* const notAMark =
    "> is not a language mark and would be spoken; write it as <voice lang=\"de\">\u2026</voice> with a language code in quotes.";

bool isASCIILetter(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

char16_t lowered(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// The marks' spaces are the space and the tab only, never a line break.
bool isMarkSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

// Whether word (lower-case ASCII) stands at position at, in any ASCII letter case.
bool wordAt(Units text, std::size_t at, std::u16string_view word) {
    if (at + word.size() > text.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lowered(text[at + i]) != word[i])
            return false;
    return true;
}

std::size_t skipSpaces(Units text, std::size_t at) {
    while (at < text.size() && isMarkSpace(text[at]))
        ++at;
    return at;
}

// The length of the opening mark that starts at the "<" at position at, or none.
std::optional<std::size_t> openingMark(Units text, std::size_t at) {
    std::size_t i = at + 1;
    if (!wordAt(text, i, u"voice"))
        return std::nullopt;
    i += 5;
    const std::size_t afterWord = i;
    i = skipSpaces(text, i);
    if (i == afterWord)
        return std::nullopt;
    if (wordAt(text, i, u"lang"))
        i += 4;
    else if (wordAt(text, i, u"xml:lang"))
        i += 8;
    else
        return std::nullopt;
    i = skipSpaces(text, i);
    if (i >= text.size() || text[i] != u'=')
        return std::nullopt;
    i = skipSpaces(text, i + 1);
    if (i >= text.size() || (text[i] != u'"' && text[i] != u'\''))
        return std::nullopt;
    const char16_t quote = text[i++];
    const std::size_t valueStart = i;
    while (i < text.size() && (isASCIILetter(text[i]) || text[i] == u'-' || text[i] == u'_'))
        ++i;
    const std::size_t valueLength = i - valueStart;
    if (valueLength < 1 || valueLength > longestLanguage)
        return std::nullopt;
    if (i >= text.size() || text[i] != quote)
        return std::nullopt;
    i = skipSpaces(text, i + 1);
    if (i >= text.size() || text[i] != u'>')
        return std::nullopt;
    return i + 1 - at;
}

// The length of the closing mark that starts at the "<" at position at, or none.
std::optional<std::size_t> closingMark(Units text, std::size_t at) {
    std::size_t i = at + 1;
    if (i >= text.size() || text[i] != u'/' || !wordAt(text, i + 1, u"voice"))
        return std::nullopt;
    i = skipSpaces(text, i + 6);
    if (i >= text.size() || text[i] != u'>')
        return std::nullopt;
    return i + 1 - at;
}

// "voice" in any case right after the "<" (or after "</"), not followed by a letter.
bool looksLikeMark(Units text, std::size_t at) {
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == u'/')
        ++i;
    if (!wordAt(text, i, u"voice"))
        return false;
    const std::size_t after = i + 5;
    return after >= text.size() || !isASCIILetter(text[after]);
}

std::string notAMarkProblem(Units text, std::size_t at) {
    Units window = text.substr(at, problemWindow);
    const auto close = window.find(u'>');
    if (close != Units::npos)
        window = window.substr(0, close);
    return PlatformKit::fromUTF16(window) + notAMark;
}

bool hasScalar(char16_t unit) {
    return !(unit >= 0xD800 && unit <= 0xDFFF);
}

// A neighbour of a match that joins it to a word: a surrogate (a character outside the
// Basic Multilingual Plane counts as part of a word) or a letter, mark or number.
bool joinsWord(char16_t unit) {
    return !hasScalar(unit) || PlatformKit::isLetterMarkOrNumber(unit);
}

} // namespace

Reading read(std::string_view text) {
    const std::u16string units = PlatformKit::toUTF16(text);
    const Units view = units;
    Reading reading;
    std::u16string spoken;
    bool open = false;
    Units opening;
    std::size_t openedAt = 0;

    const auto closeSpan = [&] {
        if (spoken.size() > openedAt) {
            reading.spans.push_back(
                Span{PlatformKit::fromUTF16(opening), PlatformKit::fromUTF16(Units(spoken).substr(openedAt))});
            ++reading.marks;
        }
        open = false;
    };

    std::size_t at = 0;
    while (at < view.size()) {
        if (view[at] != u'<') {
            spoken += view[at++];
            continue;
        }
        if (const auto length = openingMark(view, at)) {
            if (!open) {
                open = true;
                opening = view.substr(at, *length);
                openedAt = spoken.size();
                at += *length;
                continue;
            }
            reading.problems.emplace_back(nestedMark);
        } else if (const auto length = closingMark(view, at)) {
            if (open) {
                closeSpan();
                at += *length;
                continue;
            }
            reading.problems.emplace_back(strayClosingMark);
        } else if (looksLikeMark(view, at)) {
            reading.problems.push_back(notAMarkProblem(view, at));
        }
        // A faulty mark is never half removed: only its "<" is consumed here, and the
        // rest of it is read as spoken text.
        spoken += view[at++];
    }
    if (open) {
        closeSpan();
        reading.problems.emplace_back(unclosedMark);
    }
    reading.spoken = PlatformKit::fromUTF16(spoken);
    return reading;
}

std::string plain(std::string_view text) {
    if (text.find('<') == std::string_view::npos)
        return std::string(text);
    return read(text).spoken;
}

bool hasMarks(std::string_view text) {
    if (text.find('<') == std::string_view::npos)
        return false;
    return read(text).marks > 0;
}

std::vector<std::string> markProblems(std::string_view text) {
    bool mentionsVoice = false;
    for (std::size_t i = 0; i + 5 <= text.size() && !mentionsVoice; ++i) {
        mentionsVoice = true;
        for (std::size_t k = 0; k < 5 && mentionsVoice; ++k) {
            const char c = text[i + k];
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
            mentionsVoice = lower == "voice"[k];
        }
    }
    if (!mentionsVoice)
        return {};
    return read(text).problems;
}

std::string reapplyMarks(std::string_view oldText, std::string_view newText) {
    const Reading old = read(oldText);
    if (old.spans.empty())
        return std::string(newText);
    if (newText == old.spoken)
        return std::string(oldText);

    const std::u16string target = PlatformKit::toUTF16(newText);
    std::u16string result;
    std::size_t cursor = 0;
    for (const auto& span : old.spans) {
        if (span.text.empty())
            continue;
        const std::u16string words = PlatformKit::toUTF16(span.text);
        std::size_t from = cursor;
        while (auto match = PlatformKit::findCanonicallyEquivalent(target, words, from)) {
            const std::size_t end = match->start + match->length;
            const bool wholeBefore = match->start == 0 || !joinsWord(target[match->start - 1]);
            const bool wholeAfter = end >= target.size() || !joinsWord(target[end]);
            if (wholeBefore && wholeAfter) {
                result.append(target, cursor, match->start - cursor);
                result += PlatformKit::toUTF16(span.opening);
                result.append(target, match->start, match->length);
                result += u"</voice>";
                cursor = end;
                break;
            }
            from = match->start + 1;
        }
    }
    result.append(target, cursor, std::u16string::npos);
    return PlatformKit::fromUTF16(result);
}

} // namespace DodedaZid::NarrationText
