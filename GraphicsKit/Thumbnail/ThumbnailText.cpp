#include "GraphicsKit/Thumbnail/ThumbnailText.h"

#include "PlatformKit/Text/UTF16.h"

namespace GraphicsKit {

bool JSText::isTrimmed(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

namespace {

// The byte offsets of each scalar's start, and the text's end.
std::vector<std::size_t> scalarStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < text.size()) {
        starts.push_back(at);
        PlatformKit::decodeUTF8(text, at);
    }
    starts.push_back(text.size());
    return starts;
}

} // namespace

std::string_view JSText::trim(std::string_view text) {
    const auto starts = scalarStarts(text);
    std::size_t first = 0, last = starts.size() - 1;
    auto scalarAt = [&](std::size_t index) {
        std::size_t at = starts[index];
        return PlatformKit::decodeUTF8(text, at);
    };
    while (first < last && isTrimmed(scalarAt(first)))
        ++first;
    while (last > first && isTrimmed(scalarAt(last - 1)))
        --last;
    return text.substr(starts[first], starts[last] - starts[first]);
}

std::vector<std::string> ThumbnailRenderer::wrapLines(std::string_view text, const Measure& measure, double size,
                                                      double maxWidth) {
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::string normal;
    normal.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normal += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            normal += text[i];
        }
    }
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = normal.find('\n', begin);
        const std::string_view paragraph =
            JSText::trim(std::string_view(normal).substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (paragraph.empty()) {
            lines.emplace_back();
        } else {
            // Words between runs of white space.
            std::vector<std::string_view> words;
            const auto starts = scalarStarts(paragraph);
            std::size_t wordStart = std::string::npos;
            for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
                std::size_t at = starts[k];
                const bool space = JSText::isTrimmed(PlatformKit::decodeUTF8(paragraph, at));
                if (space && wordStart != std::string::npos) {
                    words.push_back(paragraph.substr(wordStart, starts[k] - wordStart));
                    wordStart = std::string::npos;
                } else if (!space && wordStart == std::string::npos) {
                    wordStart = starts[k];
                }
            }
            if (wordStart != std::string::npos)
                words.push_back(paragraph.substr(wordStart));
            std::string line;
            for (const auto word : words) {
                const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                if (measure(candidate, size) <= maxWidth) {
                    line = candidate;
                    continue;
                }
                if (!line.empty())
                    lines.push_back(std::move(line));
                line.clear();
                if (measure(std::string(word), size) <= maxWidth) {
                    line = std::string(word);
                    continue;
                }
                // Too wide alone: pieces of as many scalars as fit, at least one; the last
                // piece stays open for the next word.
                const auto cuts = scalarStarts(word);
                std::size_t from = 0;
                while (from + 1 < cuts.size()) {
                    std::size_t to = from + 1;
                    while (to + 1 < cuts.size() &&
                           measure(std::string(word.substr(cuts[from], cuts[to + 1] - cuts[from])), size) <= maxWidth)
                        ++to;
                    std::string piece(word.substr(cuts[from], cuts[to] - cuts[from]));
                    from = to;
                    if (from + 1 < cuts.size())
                        lines.push_back(std::move(piece));
                    else
                        line = std::move(piece);
                }
            }
            if (!line.empty())
                lines.push_back(std::move(line));
        }
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return lines;
}

} // namespace GraphicsKit
