#pragma once
// Language marks in narration texts: "<voice lang='fr'>bonjour</voice>" marks words of
// another language. Voices are made with the marks; everything that counts, keys or
// compares a line's words works on the spoken text, with the marks removed and the marked
// words kept. Faulty marks are never refused: they stay in the spoken text, and a sentence
// for the agent explains each one.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::NarrationText {

// One marked stretch: the opening mark exactly as written and the spoken words it marks.
struct Span {
    std::string opening;
    std::string text;
    bool operator==(const Span&) const = default;
};

struct Reading {
    // The text with every accepted opening and closing mark removed.
    std::string spoken;
    // The number of marked stretches that hold at least one code unit.
    std::size_t marks = 0;
    // One sentence per faulty mark in the order met; the unclosed-mark sentence last.
    std::vector<std::string> problems;
    std::vector<Span> spans;
    bool operator==(const Reading&) const = default;
};

Reading read(std::string_view text);
// The spoken text; a text without "<" is returned as it is.
std::string plain(std::string_view text);
// Whether the text holds a mark around at least one character.
bool hasMarks(std::string_view text);
// The problems of the text's marks; empty at once when the text has no "voice" in any case.
std::vector<std::string> markProblems(std::string_view text);
// The new text with the old text's marks placed again around the same words, where they
// still stand as whole words, left to right.
std::string reapplyMarks(std::string_view oldText, std::string_view newText);

} // namespace DodedaZid::NarrationText
