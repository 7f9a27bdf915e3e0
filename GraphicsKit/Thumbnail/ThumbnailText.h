#pragma once
// Text as the thumbnails and the design painter lay it out: the script engine's trimming,
// greedy wrapping by a measuring function, and the laid-out title.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

// A laid-out title: its lines, their ink widths and the font size they were laid at.
struct ThumbnailLayout {
    std::vector<std::string> lines;
    std::vector<double> widths;
    double fontSize = 0;
    bool reduced = false;
    bool overflow = false;  // the title did not fit
    bool headingOverflow = false;
    bool headingReduced = false;
    bool operator==(const ThumbnailLayout&) const = default;
};

namespace JSText {
// Whether a scalar is white space or a line terminator as the script engine trims them.
bool isTrimmed(char32_t scalar);
// The text without such scalars at either end.
std::string_view trim(std::string_view text);
} // namespace JSText

namespace ThumbnailRenderer {
// Measures a candidate line at a size.
using Measure = std::function<double(const std::string& text, double size)>;
// The lines of a text packed greedily into maxWidth: paragraphs split at line breaks
// (CR LF and a lone CR count as one), each trimmed, a blank one giving an empty line;
// words joined by one space while the line fits; a word too wide on its own broken between
// scalars, each piece as long as fits (at least one scalar). An empty text gives no lines.
std::vector<std::string> wrapLines(std::string_view text, const Measure& measure, double size, double maxWidth);
} // namespace ThumbnailRenderer

} // namespace GraphicsKit
