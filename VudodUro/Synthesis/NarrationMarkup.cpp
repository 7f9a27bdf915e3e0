#include "VudodUro/Synthesis/NarrationMarkup.h"

#include "PlatformKit/Text/UTF16.h"

namespace VudodUro::NarrationMarkup {

namespace {

using Units = std::u16string_view;

// The keyword (lower-case ASCII) at p, capitals folded; p moves past it only on a match.
bool match(Units text, std::size_t& p, std::u16string_view keyword) {
    if (p + keyword.size() > text.size())
        return false;
    for (std::size_t k = 0; k < keyword.size(); ++k) {
        char16_t c = text[p + k];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        if (c != keyword[k])
            return false;
    }
    p += keyword.size();
    return true;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

void skipBlanks(Units text, std::size_t& p) {
    while (p < text.size() && isBlank(text[p]))
        ++p;
}

struct Opening {
    std::u16string language;
    std::size_t length;
};

std::optional<Opening> openingTag(Units text, std::size_t i) {
    std::size_t p = i + 1;
    if (!match(text, p, u"voice") || p >= text.size() || !isBlank(text[p]))
        return std::nullopt;
    skipBlanks(text, p);
    if (!match(text, p, u"lang") && !match(text, p, u"xml:lang"))
        return std::nullopt;
    skipBlanks(text, p);
    if (p >= text.size() || text[p] != u'=')
        return std::nullopt;
    ++p;
    skipBlanks(text, p);
    if (p >= text.size() || (text[p] != u'"' && text[p] != u'\''))
        return std::nullopt;
    const char16_t quote = text[p++];
    const std::size_t start = p;
    while (p < text.size() && text[p] != quote) {
        const char16_t c = text[p];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'_'))
            return std::nullopt;
        ++p;
    }
    if (p >= text.size() || p == start || p - start > 16)
        return std::nullopt;
    std::u16string language(text.substr(start, p - start));
    ++p;
    skipBlanks(text, p);
    if (p >= text.size() || text[p] != u'>')
        return std::nullopt;
    return Opening{std::move(language), p + 1 - i};
}

std::optional<std::size_t> closingTag(Units text, std::size_t i) {
    std::size_t p = i + 1;
    if (p >= text.size() || text[p] != u'/')
        return std::nullopt;
    ++p;
    if (!match(text, p, u"voice"))
        return std::nullopt;
    skipBlanks(text, p);
    if (p >= text.size() || text[p] != u'>')
        return std::nullopt;
    return p + 1 - i;
}

} // namespace

Parsed parse(std::string_view input) {
    const std::u16string units = PlatformKit::toUTF16(input);
    const Units text(units);
    std::u16string plain;
    std::vector<Span> spans;
    std::vector<Run> runs;
    std::size_t runStart = 0, spanStart = 0;
    std::optional<std::u16string> open;
    const auto since = [&](std::size_t from) { return PlatformKit::fromUTF16(Units(plain).substr(from)); };
    const auto closeRun = [&](const std::optional<std::u16string>& language) {
        if (runStart < plain.size()) {
            runs.push_back({since(runStart), language ? std::optional(PlatformKit::fromUTF16(*language)) : std::nullopt, runStart});
            runStart = plain.size();
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == u'<' && !open) {
            if (auto tag = openingTag(text, i)) {
                closeRun(std::nullopt);
                open = std::move(tag->language);
                spanStart = plain.size();
                i += tag->length;
                continue;
            }
        } else if (text[i] == u'<' && open) {
            if (const auto length = closingTag(text, i)) {
                if (spanStart < plain.size())
                    spans.push_back({PlatformKit::fromUTF16(*open), since(spanStart), spanStart, plain.size()});
                closeRun(open);
                open.reset();
                i += *length;
                continue;
            }
        }
        plain.push_back(text[i]);
        ++i;
    }
    if (open && spanStart < plain.size())
        spans.push_back({PlatformKit::fromUTF16(*open), since(spanStart), spanStart, plain.size()});
    closeRun(open);
    return Parsed{PlatformKit::fromUTF16(plain), std::move(spans), std::move(runs)};
}

std::string plainText(std::string_view text) {
    if (text.find('<') == std::string_view::npos)
        return std::string(text);
    return parse(text).plain;
}

bool hasMarks(std::string_view text) { return text.find('<') != std::string_view::npos && parse(text).hasMarks(); }

} // namespace VudodUro::NarrationMarkup
