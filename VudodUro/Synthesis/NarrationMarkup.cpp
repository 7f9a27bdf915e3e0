#include "VudodUro/Synthesis/NarrationMarkup.h"

#include "PlatformKit/Text/ASCIICase.h"
#include "PlatformKit/Text/LocaleNames.h"
#include "PlatformKit/Text/Normalization.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/JSON/JSText.h"

#include <algorithm>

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

std::vector<std::string> Parsed::languages() const {
    std::vector<std::string> out;
    for (const auto& span : spans)
        if (std::find(out.begin(), out.end(), span.language) == out.end())
            out.push_back(span.language);
    return out;
}

bool Parsed::isMarked(std::size_t offset) const {
    return std::any_of(spans.begin(), spans.end(),
                       [&](const Span& span) { return offset >= span.start && offset < span.end; });
}

std::string baseLanguage(std::string_view tag) {
    std::string_view first = tag;
    std::size_t at = 0;
    while (at < tag.size()) {
        const std::size_t end = std::min(tag.find_first_of("-_", at), tag.size());
        if (end > at) {
            first = tag.substr(at, end - at);
            break;
        }
        at = end + 1;
    }
    return PlatformKit::asciiLowercased(first);
}

std::string languageName(std::string_view tag) {
    return PlatformKit::languageDisplayName(baseLanguage(tag), "en_US").value_or(std::string(tag));
}

std::optional<std::string> pronunciationInstruction(const Parsed& parsed) {
    std::vector<std::string> sentences;
    for (const auto& language : parsed.languages()) {
        std::vector<std::string> terms;
        std::vector<std::string> composed;
        for (const auto& span : parsed.spans) {
            if (span.language != language)
                continue;
            std::string term = JSText::trim(span.text);
            std::string key = PlatformKit::canonicallyComposed(term);
            if (term.empty() || std::find(composed.begin(), composed.end(), key) != composed.end())
                continue;
            composed.push_back(std::move(key));
            terms.push_back(std::move(term));
        }
        if (terms.empty())
            continue;
        std::string list;
        for (std::size_t index = 0; index < terms.size(); ++index) {
            if (index > 0)
                list += index + 1 == terms.size() ? " and " : ", ";
            list += "\u201C" + terms[index] + "\u201D";
        }
        const std::string name = languageName(language);
        const bool plural = terms.size() > 1 || terms.front().find(' ') != std::string::npos;
        sentences.push_back("Say the " + name + " word" + (plural ? "s" : "") + " " + list + " with native " + name +
                            " pronunciation.");
    }
    if (sentences.empty())
        return std::nullopt;
    std::string out = sentences.front();
    for (std::size_t index = 1; index < sentences.size(); ++index)
        out += " " + sentences[index];
    return out;
}

} // namespace VudodUro::NarrationMarkup
