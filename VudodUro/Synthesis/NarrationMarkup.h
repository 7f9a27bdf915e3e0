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
    bool operator==(const Parsed&) const = default;
};

Parsed parse(std::string_view text);
// The plain text of a text holding "<"; any other text unchanged.
std::string plainText(std::string_view text);
bool hasMarks(std::string_view text);

} // namespace VudodUro::NarrationMarkup
