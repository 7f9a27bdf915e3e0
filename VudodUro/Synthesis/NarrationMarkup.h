#pragma once
// Language marks inside narration text: <voice lang='de'>Bahnhof</voice> marks a stretch
// spoken in another language. Parsing removes the recognised tags and keeps where each
// marked stretch lies in the plain text (positions in UTF-16 code units).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro::NarrationMarkup {

struct Span {
    std::string language;
    std::string text;
    // [start, end) in the plain text.
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

struct Run {
    std::string text;
    std::optional<std::string> language;
    std::size_t offset = 0;
    bool operator==(const Run&) const = default;
};

struct Parsed {
    std::string plain;
    std::vector<Span> spans;
    std::vector<Run> runs;
    bool hasMarks() const { return !spans.empty(); }
    // The distinct span languages in order of first appearance (case-sensitive).
    std::vector<std::string> languages() const;
    // Whether a span covers the plain-text offset.
    bool isMarked(std::size_t offset) const;
    bool operator==(const Parsed&) const = default;
};

Parsed parse(std::string_view text);
// The plain text of a text holding "<"; any other text unchanged.
std::string plainText(std::string_view text);
bool hasMarks(std::string_view text);

inline constexpr std::string_view defaultLanguage = "en";
// The first non-empty piece of the tag split at "-" and "_", lower-cased ("pt_BR" gives
// "pt"); the whole tag, lower-cased, when there is none.
std::string baseLanguage(std::string_view tag);
// The English name of the tag's base language; the tag as written when it has none.
std::string languageName(std::string_view tag);
// The sentences asking a voice to say the marked words with their own language's
// pronunciation; none without marked words.
std::optional<std::string> pronunciationInstruction(const Parsed& parsed);

} // namespace VudodUro::NarrationMarkup
