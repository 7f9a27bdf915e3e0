#include "VudodUro/Synthesis/NarrationLanguage.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/LocaleCollation.h"
#include "PlatformKit/Text/LocaleNames.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"

#include <algorithm>
#include <cstdlib>

namespace VudodUro {

namespace NarrationLanguage {

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAlnum(char c) { return isLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The first piece split at "-" or "_", lower-cased; the whole text when there is none.
std::string firstPiece(std::string_view tag) {
    const std::size_t end = tag.find_first_of("-_");
    std::string piece(end == std::string_view::npos ? tag : tag.substr(0, end));
    if (piece.empty())
        piece = std::string(tag);
    std::transform(piece.begin(), piece.end(), piece.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return piece;
}

bool isOffered(std::string_view code) { return std::find(offered.begin(), offered.end(), code) != offered.end(); }

} // namespace

bool isValid(std::string_view tag) {
    if (tag.size() > 35)
        return false;
    std::size_t at = 0;
    while (at < tag.size() && isLower(tag[at]))
        ++at;
    if (at < 2 || at > 3)
        return false;
    while (at < tag.size()) {
        if (tag[at] != '-')
            return false;
        const std::size_t start = ++at;
        while (at < tag.size() && isAlnum(tag[at]))
            ++at;
        if (at - start < 2 || at - start > 8)
            return false;
    }
    return true;
}

std::string base(std::string_view tag) { return NarrationMarkup::baseLanguage(tag); }

bool isEnglish(std::string_view tag) { return base(tag) == english; }

std::string name(std::string_view tag) {
    const auto parts = PlatformKit::languageTagParts(tag);
    std::string result(tag);
    if (!parts.language.empty())
        if (auto language = PlatformKit::languageDisplayName(parts.language, "en_US"))
            result = std::move(*language);
    if (!parts.region.empty())
        if (auto region = PlatformKit::regionDisplayName(parts.region, "en_US"))
            result += " (" + *region + ")";
    return result;
}

std::optional<std::string> nativeName(std::string_view tag) {
    const std::string language = base(tag);
    auto own = PlatformKit::languageDisplayName(language, tag);
    if (!own || own->empty())
        return std::nullopt;
    std::string result = PlatformKit::uppercasingFirstGrapheme(*own);
    if (result == name(language))
        return std::nullopt;
    return result;
}

std::string menuTitle(std::string_view tag) {
    const auto own = nativeName(tag);
    return own ? name(tag) + " \u00B7 " + *own : name(tag);
}

std::vector<MenuEntry> menu(const std::optional<std::string>& extra) {
    std::vector<MenuEntry> entries;
    for (const auto code : offered)
        entries.push_back({std::string(code), menuTitle(code)});
    if (extra && isValid(*extra) && !isOffered(*extra))
        entries.push_back({*extra, menuTitle(*extra)});
    std::stable_sort(entries.begin(), entries.end(), [](const MenuEntry& a, const MenuEntry& b) {
        return PlatformKit::compareInLocale(a.title, b.title, "en") < 0;
    });
    return entries;
}

std::string macDefault(const std::vector<std::string>& preferred) {
    for (const auto& language : preferred) {
        const std::string piece = firstPiece(language);
        if (isOffered(piece))
            return piece;
    }
    return std::string(english);
}

std::string macLocale(std::string_view tag, const std::vector<std::string>& preferred) {
    const std::string language = base(tag);
    const auto parts = PlatformKit::languageTagParts(tag);
    if (!parts.region.empty())
        return language + "-" + parts.region;
    if (language == english)
        return "en-US";
    const auto match = std::find_if(preferred.begin(), preferred.end(),
                                    [&](const std::string& other) { return firstPiece(other) == language; });
    if (match != preferred.end()) {
        const auto region = PlatformKit::languageTagParts(*match).region;
        if (!region.empty())
            return language + "-" + region;
    }
    if (const auto likely = PlatformKit::likelyRegion(language))
        return language + "-" + *likely;
    return language;
}

std::optional<std::string> directionSentence(std::string_view tag) {
    if (isEnglish(tag))
        return std::nullopt;
    const std::string named = name(tag);
    return "The narration is in " + named + ": speak it as a native " + named + " speaker.";
}

std::optional<std::string> withLanguageSentences(const std::optional<std::string>& direction,
                                                 const NarrationMarkup::Parsed& parsed, std::string_view tag) {
    std::vector<std::string> sentences;
    if (auto sentence = directionSentence(tag))
        sentences.push_back(std::move(*sentence));
    if (auto instruction = NarrationMarkup::pronunciationInstruction(parsed))
        sentences.push_back(std::move(*instruction));
    if (sentences.empty())
        return direction;
    std::string joined = direction ? JSText::trim(*direction) : std::string();
    for (const auto& sentence : sentences)
        joined += (joined.empty() ? "" : " ") + sentence;
    return joined;
}

std::vector<std::string> systemPreferredLanguages() {
    std::vector<std::string> result;
    const auto add = [&](std::string_view value) {
        const std::size_t cut = value.find_first_of(".@");
        std::string tag(value.substr(0, cut));
        std::replace(tag.begin(), tag.end(), '_', '-');
        if (tag.empty() || tag == "C" || tag == "POSIX" || std::find(result.begin(), result.end(), tag) != result.end())
            return;
        result.push_back(std::move(tag));
    };
    // LC_ALL wins over LC_MESSAGES over LANG; LANGUAGE lists more, most preferred first.
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            locale = value;
            break;
        }
    if (const char* list = std::getenv("LANGUAGE"); list && *list && locale && std::string_view(locale) != "C") {
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            add(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (locale)
        add(locale);
    return result;
}

} // namespace NarrationLanguage

NarrationLanguageSetting NarrationLanguageSetting::app() {
    return NarrationLanguageSetting(PlatformKit::Defaults::application(), NarrationLanguage::systemPreferredLanguages());
}

std::optional<std::string> NarrationLanguageSetting::stored() const {
    const auto value = defaults_.value(key);
    if (!value || !value->isString() || !NarrationLanguage::isValid(*value->stringValue()))
        return std::nullopt;
    return *value->stringValue();
}

std::string NarrationLanguageSetting::read() const {
    return stored().value_or(NarrationLanguage::macDefault(preferred_));
}

void NarrationLanguageSetting::write(std::string_view tag) {
    if (NarrationLanguage::isValid(tag))
        defaults_.set(std::string(key), DodedaZid::JSONValue(std::string(tag)));
}

} // namespace VudodUro
