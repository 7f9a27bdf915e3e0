// The vocabulary tests of the level files: rule ids and edition keys, language tags,
// whether two tags name one language, lists of texts, and the names of lesson slots.
#include "DodedaZid/Documents/Levels.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/Folding.h"

#include <algorithm>

namespace DodedaZid {

namespace {

bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// The first part of the lower-cased tag that is not empty.
std::optional<std::string> primaryPart(std::string_view tag) {
    const std::string lower = PlatformKit::lowercased(tag);
    for (const std::string_view part : split(lower, '-'))
        if (!part.empty())
            return std::string(part);
    return std::nullopt;
}

} // namespace

bool Levels::isRuleID(std::string_view text) {
    if (text.empty() || text.size() > 60 || text.front() == '-')
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || isASCIIDigit(c) || c == '-'; });
}

bool Levels::isLanguageTag(std::string_view text) {
    const std::vector<std::string_view> parts = split(text, '-');
    const std::string_view first = parts.front();
    if (first.size() < 2 || first.size() > 3 || !std::all_of(first.begin(), first.end(), isASCIILetter))
        return false;
    return std::all_of(parts.begin() + 1, parts.end(), [](std::string_view part) {
        return part.size() >= 2 && part.size() <= 8 &&
               std::all_of(part.begin(), part.end(), [](char c) { return isASCIILetter(c) || isASCIIDigit(c); });
    });
}

bool Levels::sameLanguage(std::string_view a, std::string_view b) {
    if (PlatformKit::lowercased(a) == PlatformKit::lowercased(b))
        return true;
    const std::optional<std::string> primaryA = primaryPart(a);
    const std::optional<std::string> primaryB = primaryPart(b);
    if (!primaryA || !primaryB || *primaryA != *primaryB)
        return false;
    // "pt" is "pt-BR", but "pt-BR" is not "pt-PT".
    return a.find('-') == std::string_view::npos || b.find('-') == std::string_view::npos;
}

std::vector<std::string> Levels::strings(const JSONValue* value, const std::string& path) {
    if (!value || value->isNull())
        return {};
    std::vector<std::string> texts;
    if (const JSONValue::Array* elements = value->arrayValue()) {
        for (const JSONValue& element : *elements) {
            const std::string* text = element.stringValue();
            if (!text || jsTrimmed(*text).empty())
                throw StudioError(path + ": a list of strings.");
            texts.push_back(*text);
        }
        return texts;
    }
    throw StudioError(path + ": a list of strings.");
}

std::string Levels::slotName(const std::optional<std::string>& edition, const std::optional<std::string>& language) {
    std::string name;
    if (edition)
        name = "edition " + *edition;
    if (language)
        name += (name.empty() ? "" : " and ") + std::string("language ") + *language;
    return name.empty() ? "the lesson" : name;
}

} // namespace DodedaZid
